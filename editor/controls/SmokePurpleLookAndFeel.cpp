/*
 * Supplies the colours and typefaces that stock widgets look up, and paints menu backgrounds and
 * rotary knobs. The constructor fills the colour table, which later drawing reads through
 * findColour(). For a knob, drawRotarySlider() first gets the accent-dependent colours from
 * knobPaletteFor(), then paints from back to front: body, track, value arc, cap, inner cap,
 * pointer. Later layers overlap earlier ones, so the order matters.
 */
#include "editor/controls/SmokePurpleLookAndFeel.h"

#include "editor/controls/AppFonts.h"

namespace
{
// Doubles as the value knobPaletteFor() compares against, so a knob explicitly given this colour
// keeps the default palette.
constexpr juce::uint32 defaultAccent = 0xffdf80ff;

// Scales an alpha byte, rounded and capped at 255.
juce::Colour withScaledAlpha (juce::Colour c, float factor)
{
    // An alpha of 119 scaled by 1.3 gives 154.7, stored as 155. Without the cap, a result above
    // 255 would wrap in the cast to a byte.
    const auto alpha = juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * factor));
    return c.withAlpha ((juce::uint8) alpha);
}

juce::Path arcPath (float cx, float cy, float radius, float fromAngle, float toAngle)
{
    juce::Path p;
    // Angles are in radians, clockwise from the top. The final true starts a new sub-path at the
    // arc's first point; otherwise a line from the origin would lead into it.
    p.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    return p;
}
} // namespace

SmokePurpleLookAndFeel::SmokePurpleLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffdf80ff));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff00d2ff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff333333));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff00f5d4));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff374151));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff181818));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff374151));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00d2ff));
}

SmokePurpleLookAndFeel::~SmokePurpleLookAndFeel() = default;

// The requested family name plays no part: any font resolves to one of the two AppFonts faces,
// chosen by style alone.
juce::Typeface::Ptr SmokePurpleLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Whole word: "Bold Italic" is bold, "SemiBold" is not.
    if (font.getTypefaceStyle().containsWholeWordIgnoreCase ("Bold"))
        return AppFonts::getRobotoSlabBold();

    return AppFonts::getRobotoSlabRegular();
}

void SmokePurpleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    // Stroked on the edge itself, half of the line outside the area.
    juce::Path frame;
    frame.addRectangle (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (juce::Colour (0xff374151));
    g.strokePath (frame, juce::PathStrokeType (1.0f));
}

SmokePurpleLookAndFeel::KnobPalette SmokePurpleLookAndFeel::knobPaletteFor (const juce::Slider& slider)
{
    // The values must follow the member order of KnobPalette: accent, outer glow, inner glow,
    // track, pointer highlight.
    KnobPalette p { juce::Colour (defaultAccent), juce::Colour (0x33b845ff), juce::Colour (0x77c94aff),
                    juce::Colour (0xff201a29), juce::Colour (0xfffaedff) };

    // Only a colour set on the knob itself counts; one inherited from a parent or the table does not.
    if (slider.isColourSpecified (juce::Slider::rotarySliderFillColourId))
    {
        const auto accent = slider.findColour (juce::Slider::rotarySliderFillColourId);
        const auto red = accent.getRed();
        const auto blue = accent.getBlue();
        // Both glows are the accent with its alpha replaced, about 22 % for the outer and 50 % for
        // the inner, so they follow the knob's hue.
        const auto outer = accent.withAlpha ((juce::uint8) 0x38);
        const auto inner = accent.withAlpha ((juce::uint8) 0x80);

        // Warm accents get a brown track and a cream highlight: 0xffffb74d has red 255 and blue
        // 77, so it lands here. Green is not looked at.
        if (red >= 201 && blue < 120)
            p = { accent, outer, inner, juce::Colour (0xff281f12), juce::Colour (0xfffffde7) };
        else if (blue >= 201 && red < 100)
            p = { accent, outer, inner, juce::Colour (0xff122028), juce::Colour (0xffe1f5fe) };
        else if (accent.getARGB() != defaultAccent)
            p = { accent, outer, inner, p.track, p.pointerHighlight };
    }

    // Runs last, so hovering brightens whichever palette was chosen. An outer glow alpha of 56
    // becomes 78.
    if (slider.isMouseOverOrDragging())
    {
        p.outerGlow = withScaledAlpha (p.outerGlow, 1.4f);
        p.innerGlow = withScaledAlpha (p.innerGlow, 1.3f);
        p.accent = p.accent.brighter (0.1f);
    }

    return p;
}

void SmokePurpleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                               juce::Slider& slider)
{
    // A 100 by 120 area gives 50 - 4 = 46. With a shorter side of 8 px or less nothing is drawn.
    const auto radius = (float) juce::jmin (width, height) * 0.5f - 4.0f;
    if (radius <= 0.0f)
        return;

    const auto palette = knobPaletteFor (slider);
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;

    // Body
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff22252a), cx, cy - radius,
                                             juce::Colour (0xff121316), cx, cy + radius, false));
    g.fillEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colour (0xff0a0b0d));
    g.drawEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f, 1.5f);

    // Track and value arc
    const auto arcRadius = radius * 0.88f;
    // The 2.5 px minimum takes over below a radius of about 45, so small knobs keep a visible arc.
    const auto trackWidth = juce::jmax (radius * 0.055f, 2.5f);
    const auto strokeOf = [] (float w)
    { return juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    g.setColour (palette.track);
    g.strokePath (arcPath (cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle), strokeOf (trackWidth));

    // sliderPos is a proportion from 0 to 1, so 0.5 points midway between the two end angles.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // Rounded caps stick out by half the stroke width, so even a tiny arc would show as a glowing
    // dot at the minimum.
    if (sliderPos > 0.001f)
    {
        const auto valueArc = arcPath (cx, cy, arcRadius, rotaryStartAngle, angle);
        g.setColour (palette.outerGlow);
        // The widest, faintest stroke goes first and the accent last; in another order the glows
        // would tint the accent line.
        g.strokePath (valueArc, strokeOf (trackWidth * 3.5f));
        g.setColour (palette.innerGlow);
        g.strokePath (valueArc, strokeOf (trackWidth * 1.8f));
        g.setColour (palette.accent);
        g.strokePath (valueArc, strokeOf (trackWidth));
    }

    // Cap
    const auto capR = radius * 0.72f;
    g.setColour (juce::Colour (0xa6000000));
    // A shadow shifted down by 6 % of the cap radius; the cap painted next hides all but a thin
    // crescent below.
    g.fillEllipse (cx - capR, cy - capR + 0.06f * capR, capR * 2.0f, capR * 2.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a5059), cx - capR, cy - capR,
                                             juce::Colour (0xff181a1d), cx + capR, cy + capR, false));
    g.fillEllipse (cx - capR, cy - capR, capR * 2.0f, capR * 2.0f);

    juce::Path capOutline;
    capOutline.addEllipse (cx - capR, cy - capR, capR * 2.0f, capR * 2.0f);
    juce::Path dashedRing;
    const float dashes[] = { 2.5f, 3.0f };
    // The dash lengths are in pixels, 2.5 drawn and 3 skipped, and the 2 is the number of entries
    // in dashes. The result is already an outline, so it is filled rather than stroked.
    juce::PathStrokeType (0.06f * capR, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashedRing, capOutline, dashes, 2);
    g.setColour (juce::Colour (0xff1c1f24));
    g.fillPath (dashedRing);

    // Inner cap
    const auto innerR = capR * 0.82f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff333840), cx - 0.2f * innerR, cy - 0.3f * innerR,
                                             juce::Colour (0xff16181b), cx + 0.4f * innerR, cy + 0.4f * innerR,
                                             false));
    g.fillEllipse (cx - innerR, cy - innerR, innerR * 2.0f, innerR * 2.0f);
    g.setColour (juce::Colour (0xff111215));
    g.drawEllipse (cx - innerR, cy - innerR, innerR * 2.0f, innerR * 2.0f, 1.2f);

    // Pointer, drawn upright and rotated to the value angle
    const auto pw = juce::jmax (0.08f * innerR, 2.5f);
    const auto pl = 0.55f * innerR;
    const juce::Rectangle<float> bar (cx - pw * 0.5f, cy - innerR + 2.0f, pw, pl);
    const auto corner = pw * 0.5f;

    // Restores the caller's transform at the end of the scope, so the rotation does not carry over
    // into later drawing.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (angle, cx, cy));

    g.setColour (juce::Colour (0xff0b0c0e));
    g.fillRoundedRectangle (bar.expanded (1.0f, 1.0f), corner);
    g.setColour (palette.innerGlow);
    g.fillRoundedRectangle (bar.expanded (2.0f, 1.5f), corner);
    g.setColour (palette.accent);
    g.fillRoundedRectangle (bar, corner);
    g.setColour (palette.pointerHighlight);
    g.fillEllipse (cx - 0.45f * pw, bar.getY() + 1.0f, 0.9f * pw, 0.9f * pw);
}
