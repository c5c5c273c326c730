/*
 * Keeps a two-way toggle and the position of its sliding thumb as two separate things. Mouse and
 * key input change only the toggle state; the thumb then follows in steps, as each
 * advanceAnimation() call moves thumbX towards thumbTarget(). Painting reads both: colours and
 * text change with the state at once, while the thumb is drawn wherever thumbX stands. Whichever
 * of advanceAnimation() and paintButton() first finds thumbX negative puts it straight on the
 * selected side.
 */
#include "editor/controls/SegmentedSliderSwitch.h"

namespace
{
float bodyWidth (const juce::Component& c)
{
    // One pixel stays free on each side of the body; the clamp gives zero, not a negative width,
    // for a component under 2 px.
    return (float) juce::jmax (c.getWidth() - 2, 0);
}

float bodyHeight (const juce::Component& c)
{
    return (float) juce::jmax (c.getHeight() - 2, 0);
}

// Halves go to the even integer, so 64.5 and 65.5 land on 64 and 66.
int roundHalfEven (float v)
{
    // Relies on the default to-nearest rounding mode, which lrint follows.
    return (int) std::lrint (v);
}
} // namespace

SegmentedSliderSwitch::SegmentedSliderSwitch (const juce::String& left, const juce::String& right)
    : juce::Button ("SegmentedSliderSwitch"), leftText (left), rightText (right)
{
    // Only the handlers below change the state.
    setClickingTogglesState (false);
}

SegmentedSliderSwitch::~SegmentedSliderSwitch() = default;

void SegmentedSliderSwitch::selectSideAt (const juce::MouseEvent& e)
{
    // The exact middle counts as right: at a width of 100, x = 50 selects the right half.
    const auto right = e.position.x >= (float) getWidth() * 0.5f;

    // Runs the click and state callbacks at once, so the attachment passes the change on before
    // the handler returns.
    if (right != getToggleState())
        setToggleState (right, juce::sendNotificationSync);
}

void SegmentedSliderSwitch::mouseDown (const juce::MouseEvent& e)
{
    // The choice is made on the press, without waiting for the release.
    selectSideAt (e);
}

void SegmentedSliderSwitch::mouseDrag (const juce::MouseEvent& e)
{
    selectSideAt (e);
}

bool SegmentedSliderSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Other keys are reported as unhandled, so they can travel on to the parent.
    if (code != 32 && code != 13)
        return false;

    setToggleState (! getToggleState(), juce::sendNotificationSync);
    return true;
}

float SegmentedSliderSwitch::thumbTarget() const
{
    // The travel equals the thumb's own width. A 102 px component has a 100 px body, so the
    // targets are 3 and 51. paintButton() repeats this formula and must stay in step with it.
    return 3.0f + (getToggleState() ? (bodyWidth (*this) - 4.0f) * 0.5f : 0.0f);
}

void SegmentedSliderSwitch::advanceAnimation()
{
    // Placing the thumb before there is a size would make it glide at the first real layout.
    if (bodyWidth (*this) <= 0.0f || bodyHeight (*this) <= 0.0f)
        return;

    const auto target = thumbTarget();
    const auto previous = thumbX;

    if (thumbX < 0.0f)
        thumbX = target;
    else if (std::abs (thumbX - target) > 0.4f)
        thumbX = 0.35f * target + 0.65f * thumbX;
    else
        thumbX = target;

    // The exact compare works because the last step assigns the target itself.
    if (thumbX != previous)
        repaint();
}

void SegmentedSliderSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto W = bodyWidth (*this);
    const auto H = bodyHeight (*this);
    const auto segW = (W - 4.0f) * 0.5f;
    const auto on = getToggleState();

    g.setColour (juce::Colour (0x60000000));
    g.fillRoundedRectangle (1.0f, 2.5f, W, H, 5.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff090c11), 1.0f, 1.0f,
                                             juce::Colour (0xff141923), 1.0f, H + 1.0f, false));
    g.fillRoundedRectangle (1.0f, 1.0f, W, H, 5.0f);

    juce::Path border;
    border.addRoundedRectangle (1.0f, 1.0f, W, H, 5.0f);
    g.setColour (juce::Colour (0xff283345));
    g.strokePath (border, juce::PathStrokeType (1.2f));

    // True for H above 6, which is exactly when the divider's height of H - 6 is positive.
    if (H - 2.0f > 4.0f)
    {
        g.setColour (juce::Colour (0xff1c2330));
        g.fillRect ((float) (int) (W * 0.5f + 1.0f), 4.0f, 1.0f, H - 6.0f);
    }

    // First paint places the thumb over the selected segment without a glide.
    if (thumbX < 0.0f)
        thumbX = 3.0f + (on ? segW : 0.0f);

    g.setColour (juce::Colour (0x90000000));
    g.fillRoundedRectangle (thumbX, 4.5f, segW, H - 4.0f, 4.0f);

    auto accent = juce::Colour (on ? 0xffffb74d : 0xff00d2ff);
    auto top = juce::Colour (on ? 0xff3d2e14 : 0xff1d2c3d);
    const auto bottom = juce::Colour (on ? 0xff1c1408 : 0xff0e1620);

    if (shouldDrawButtonAsHighlighted)
    {
        accent = accent.brighter (0.15f);
        top = top.brighter (0.15f);
    }

    g.setGradientFill (juce::ColourGradient (top, thumbX, 3.0f, bottom, thumbX, H - 1.0f, false));
    g.fillRoundedRectangle (thumbX, 3.0f, segW, H - 4.0f, 4.0f);

    juce::Path halo;
    halo.addRoundedRectangle (thumbX - 0.5f, 2.5f, juce::jmax (segW + 1.0f, 0.0f), juce::jmax (H - 3.0f, 0.0f), 4.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x59));
    g.strokePath (halo, juce::PathStrokeType (1.6f));

    juce::Path thumbBorder;
    thumbBorder.addRoundedRectangle (thumbX, 3.0f, segW, H - 4.0f, 4.0f);
    g.setColour (accent);
    g.strokePath (thumbBorder, juce::PathStrokeType (1.2f));

    g.setColour (accent.withAlpha ((juce::uint8) 0xcc));
    g.fillRoundedRectangle (thumbX + segW * 0.5f - 8.0f, 5.0f, 16.0f, 1.8f, 0.9f);

    // The framework's default face in bold, deliberately not the embedded one.
    g.setFont (juce::Font (10.5f, juce::Font::bold));

    const auto w = roundHalfEven (segW);
    const auto h = roundHalfEven (H);
    const auto rightX = roundHalfEven (segW + 3.0f);

    g.setColour (juce::Colour (on ? 0xff576780 : 0xffffffff));
    g.drawText (leftText, juce::Rectangle<int> (3, 1, w, h), juce::Justification::centred, true);
    g.setColour (juce::Colour (on ? 0xffffffff : 0xff576780));
    g.drawText (rightText, juce::Rectangle<int> (rightX, 1, w, h), juce::Justification::centred, true);
}
