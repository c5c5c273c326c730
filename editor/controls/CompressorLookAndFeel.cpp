/*
 * Draws the editor's buttons and its three-station slider, choosing button colours by component
 * ID. Each button paint asks buttonSchemeFor for a fill and an outline, and buttonFillFor then
 * adjusts the fill for hover and press. The slider methods share a fixed geometry: the layout
 * reserves 25 px at each end, and drawLinearSlider uses that room for the outer labels, the track
 * ends and the thumb. Popup menu backgrounds and rotary sliders go to SmokePurpleLookAndFeel, and
 * other cases to the JUCE base classes. Changing an ID elsewhere silently moves a button to the
 * default colours.
 */
#include "editor/controls/CompressorLookAndFeel.h"

#include "editor/controls/AppFonts.h"
#include "editor/controls/chart/ChartStyle.h"

namespace
{
using juce::Colour;

Colour onOff (bool on, juce::uint32 onColour, juce::uint32 offColour)
{
    return Colour (on ? onColour : offColour);
}

// For an on colour that is already a Colour, such as the chart's band colours.
Colour onOff (bool on, Colour onColour, juce::uint32 offColour)
{
    return on ? onColour : Colour (offColour);
}

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, Colour c)
{
    g.setColour (c);
    g.fillRoundedRectangle (r, corner);
}

// The stroke is centred on the rectangle's edge, so half the thickness falls outside r.
void strokeRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness, Colour c)
{
    g.setColour (c);
    g.strokePath (roundedRect (r, corner), juce::PathStrokeType (thickness));
}

// Only sets the fill; the caller draws the shape afterwards, and any setColour in between would
// discard the gradient.
void verticalGradient (juce::Graphics& g, juce::Rectangle<float> r, Colour top, Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
}

// The bypass button shows the audio's state: on while either the plug-in's own switch or the
// host bypasses.
bool showsOn (const juce::Button& button)
{
    return button.getToggleState()
           || (button.getComponentID() == "bypass"
               && (bool) button.getProperties()[CompressorLookAndFeel::hostBypassProperty]);
}

float clamp01 (float v)
{
    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

CompressorLookAndFeel::CompressorLookAndFeel() = default;
CompressorLookAndFeel::~CompressorLookAndFeel() = default;

// Picks colours by ID first. The alert window test comes after the IDs because dialog buttons are
// recognised by their parent instead, and anything left over gets the orange or blue pair at the
// end. Toggles choose by their on state, while the preset buttons choose by press and hover.
CompressorLookAndFeel::ButtonScheme CompressorLookAndFeel::buttonSchemeFor (const juce::Button& button,
                                                                             bool highlighted, bool down)
{
    const auto& id = button.getComponentID();
    const auto on = showsOn (button);

    if (id == "bypass")
        return { onOff (on, 0xff241028, 0xff180826), onOff (on, 0xffd946ef, 0xffc084fc) };
    if (id == "colorDelta" || id == "colorEnable")
        return { onOff (on, 0xff332508, 0xff181305), onOff (on, 0xffffd700, 0xff423412) };
    if (id == "autoGain")
        return { onOff (on, 0xff072213, 0xff11141a), onOff (on, 0xff00e676, 0xff283140) };
    // The band buttons wear the chart's band colours.
    if (id == "bandLow" || id == "bandHigh")
    {
        const auto& band = id == "bandLow" ? ChartStyle::bandLow : ChartStyle::bandHigh;
        return { onOff (on, band.buttonFill, 0xff10141d), onOff (on, band.line, 0xff242d3d) };
    }
    if (id == "bandReset")
        return { Colour (0xff121722), Colour (0xff323f54) };
    if (id == "chartEnable")
        return { onOff (on, 0xff0a1c26, 0xff12151c), onOff (on, 0xff00e5ff, 0xff2d3748) };
    // Press outranks the on state for the fill, and hover outranks it for the outline, so a
    // selected step still responds to the mouse.
    if (id == "ratioStep")
        return { down ? Colour (0xff08151f) : onOff (on, 0xff0a1c26, 0xff0e141c),
                 highlighted ? Colour (0xff00f5d4) : onOff (on, 0xff00d2ff, 0xff253a4d) };
    if (id == "presetPrev" || id == "presetNext")
        return { onOff (down, 0xff08151f, 0xff111722), onOff (highlighted, 0xff00f5d4, 0xff2b3a4d) };
    if (id == "presetDisplay")
        return { onOff (down, 0xff181818, 0xff222222), onOff (highlighted, 0xff00f5d4, 0xff00a8cc) };
    if (button.findParentComponentOfClass<juce::AlertWindow>() != nullptr)
        return { onOff (down, 0xff181818, 0xff2a2e37), onOff (highlighted, 0xff00f5d4, 0xff4b5563) };

    return { onOff (on, 0xff241b12, 0xff101c26), onOff (on, 0xffff9800, 0xff00d2ff) };
}

// Hover and press add up: a button pressed under the mouse is first brightened and then darkened,
// on top of any press colour the scheme already chose.
juce::Colour CompressorLookAndFeel::buttonFillFor (const juce::Button& button, bool highlighted, bool down)
{
    auto fill = buttonSchemeFor (button, highlighted, down).fill;

    if (highlighted)
        fill = fill.brighter (0.15f);
    if (down)
        fill = fill.darker (0.1f);

    return fill;
}

// The background colour JUCE passes in is ignored, so setting a button's own colour does not
// change what is drawn here.
void CompressorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The 1 px inset leaves room for the outer 0.6 px of the 1.2 px outline, which would otherwise
    // be clipped.
    const auto bounds = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto scheme = buttonSchemeFor (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    const auto fill = buttonFillFor (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    const auto corner = button.getComponentID() == "chartEnable" ? 3.0f : 4.0f;

    fillRounded (g, bounds, corner, fill);
    // The cast selects the 0 to 255 overload of withAlpha rather than the 0 to 1 one: 0xf2 is
    // about 95 % opaque, 0xa6 about 65 %.
    strokeRounded (g, bounds, corner, 1.2f,
                   scheme.outline.withAlpha ((juce::uint8) (shouldDrawButtonAsHighlighted ? 0xf2 : 0xa6)));

    if (button.getComponentID() == "bypass")
    {
        // Adds back the 1 px inset to get the button's true middle: a 30 px button has bounds 28
        // high, giving 1 + 14 = 15.
        const auto cy = 1.0f + bounds.getHeight() * 0.5f;
        const juce::Rectangle<float> led (8.5f, cy - 3.5f, 7.0f, 7.0f);

        // The lamp is lit with a halo while audio is processed and dark while bypassed. It uses
        // showsOn, so a bypass by the host darkens it too.
        if (! showsOn (button))
        {
            g.setColour (Colour (0x66e879f9));
            g.fillEllipse (6.0f, cy - 6.0f, 12.0f, 12.0f);
            g.setColour (Colour (0xffe879f9));
            g.fillEllipse (led);
        }
        else
        {
            g.setColour (Colour (0xff140a0c));
            g.fillEllipse (led);
            g.setColour (Colour (0xff421a1e));
            g.drawEllipse (led, 0.8f);
        }
    }
}

// Small fixed sizes for the chart and band buttons; the rest keep JUCE's size, which depends on
// the button height.
juce::Font CompressorLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto& id = button.getComponentID();

    if (id == "chartEnable")
        return AppFonts::bold (8.0f);
    if (id == "bandLow" || id == "bandHigh" || id == "bandReset")
        return AppFonts::bold (8.5f);

    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

void CompressorLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    SmokePurpleLookAndFeel::drawPopupMenuBackground (g, width, height);
}

void CompressorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                              juce::Slider& slider)
{
    SmokePurpleLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle,
                                              rotaryEndAngle, slider);
}

// Must equal the side margin in getSliderLayout, so JUCE's idea of the thumb matches the space
// kept free.
int CompressorLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (slider.getSliderStyle() == juce::Slider::LinearHorizontal)
        return 25;

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

// Insets the travel by 25 px per side, so a 300 px slider moves over 25 to 275. The outer labels
// reach 23 px past their stations and need that margin. The minimum width of 1 keeps the glow
// divisions in drawLinearSlider from dividing by zero, and no text box area is set.
juce::Slider::SliderLayout CompressorLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (slider.getSliderStyle() == juce::Slider::LinearHorizontal)
    {
        juce::Slider::SliderLayout layout;
        layout.sliderBounds = { 25, 0, juce::jmax (slider.getWidth() - 50, 1), slider.getHeight() };
        return layout;
    }

    return juce::LookAndFeel_V2::getSliderLayout (slider);
}

// Paints back to front: track, value bar, the three stations, then the thumb. Horizontal positions
// follow from x, width and sliderPos, but the vertical ones are fixed pixels, so the slider's
// height does not scale the drawing.
void CompressorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int, int width, int, float sliderPos,
                                              float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto left = (float) x;
    const auto right = (float) (x + width);
    const auto mid = (left + right) * 0.5f;
    const auto s = sliderPos;

    // SNAP sets interval 1, HYBRID 0.001.
    const auto locked = slider.getInterval() >= 0.5;
    const Colour accent (locked ? 0xffffd700 : 0xff00d2ff);
    const Colour lightAccent (locked ? 0xfffff176 : 0xff00f5d4);

    // Track
    const juce::Rectangle<float> track (left - 12.0f, 36.0f, (float) width + 24.0f, 10.0f);
    fillRounded (g, track, 5.0f, Colour (0xff090c12));
    strokeRounded (g, track, 5.0f, 1.2f, Colour (locked ? 0xff4a3a14 : 0xff252f42));

    // Value bar
    if (s > left + 1.0f)
    {
        const auto w = juce::jmax (s - left - 1.0f, 0.0f);
        g.setGradientFill (juce::ColourGradient (Colour (locked ? 0xffffb300 : 0xff00b4d8), left + 1.0f, 37.5f,
                                                 lightAccent, left + 1.0f + w, 37.5f, false));
        g.fillRoundedRectangle (left + 1.0f, 37.5f, w, 7.0f, 3.0f);
    }

    // Stations
    g.setFont (AppFonts::bold (11.5f));

    // Crossfades between the two stations around the thumb, with weights that sum to 1. With
    // stations at 25, 150 and 275, a thumb at 87.5 gives 0.5, 0.5 and 0. Only the unlocked drawing
    // uses these; the locked one goes by near alone.
    float glow[3] = { 0.0f, 0.0f, 0.0f };
    if (s <= mid)
    {
        glow[0] = 1.0f - (s - left) / (mid - left);
        glow[1] = (s - left) / (mid - left);
    }
    else
    {
        glow[1] = 1.0f - (s - mid) / (right - mid);
        glow[2] = (s - mid) / (right - mid);
    }

    static const char* const names[] = { "FET", "OPTO", "TUBE" };
    const float stations[] = { left, mid, right };

    for (int k = 0; k < 3; ++k)
    {
        const auto xk = stations[k];
        // Within 14 px of the thumb's centre, which lights the label and the tick in both modes.
        const auto near = std::abs (s - xk) < 14.0f;

        const juce::Rectangle<int> labelArea (juce::roundToInt (xk - 23.0f), 2, 46, 15);
        // The label is drawn twice when near: a translucent accent copy first, then the white text
        // over it.
        if (near)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 0x73));
            g.drawText (names[k], labelArea, juce::Justification::centred, true);
            g.setColour (Colour (0xffffffff));
        }
        else
        {
            g.setColour (Colour (locked ? 0xffa0957f : 0xff7687a0));
        }
        g.drawText (names[k], labelArea, juce::Justification::centred, true);

        // LED pill
        const juce::Rectangle<float> pill (xk - 3.5f, 19.0f, 7.0f, 13.0f);
        fillRounded (g, pill, 2.5f, Colour (0xff07090e));
        const auto pillOutline = locked ? (near ? 0xffffd700 : 0xff614c1b) : (near ? 0xff00d2ff : 0xff252f42);
        strokeRounded (g, pill, 2.5f, 1.0f, Colour (pillOutline));

        const juce::Rectangle<float> lamp (xk - 2.3f, 20.2f, 4.6f, 10.6f);
        // Fills the lamp with three colours, the middle one at 45 % of the height. It captures
        // this station's lamp, so it has to be defined inside the loop.
        const auto lampGradient = [&] (juce::uint32 top, juce::uint32 middle, juce::uint32 bottom, float opacity)
        {
            juce::ColourGradient gradient (Colour (top), lamp.getX(), lamp.getY(), Colour (bottom), lamp.getX(),
                                           lamp.getBottom(), false);
            gradient.addColour (0.45, Colour (middle));
            g.setGradientFill (gradient);
            // After the fill is set: setting a fill resets the opacity.
            g.setOpacity (opacity);
            g.fillRoundedRectangle (lamp, 1.8f);
            g.setOpacity (1.0f);
        };
        const auto filament = [&] (Colour c)
        {
            g.setColour (c);
            g.drawLine (xk, 21.7f, xk, 29.3f, 1.0f);
        };

        Colour tick, dot;

        // Locked stations are either fully lit or dim, while unlocked ones fade with the thumb's
        // distance.
        if (locked)
        {
            if (near)
            {
                fillRounded (g, { xk - 6.0f, 16.5f, 12.0f, 18.0f }, 3.5f, Colour (0x80ffd700));
                lampGradient (0xfffff9c4, 0xffffd700, 0xffff8f00, 1.0f);
                filament (Colour (0xf2ffffff));
                tick = accent;
                dot = lightAccent;
            }
            else
            {
                fillRounded (g, lamp, 1.8f, Colour (0x4cffd700));
                strokeRounded (g, lamp, 1.8f, 0.8f, Colour (0x8cffb300));
                tick = Colour (0xff574418);
                dot = Colour (0xff382a0d);
            }
        }
        else
        {
            // Clamped in case the thumb position lies outside the track, which would push a weight
            // below 0 or above 1.
            const auto amount = clamp01 (glow[k]);

            if (amount > 0.04f)
            {
                // The halo grows with the weight: at full weight it extends 2.5 px on each side,
                // making the 7 by 13 pill 12 by 18.
                const auto e = 2.5f * amount;
                fillRounded (g, { xk - 3.5f - e, 19.0f - e, 7.0f + 2.0f * e, 13.0f + 2.0f * e }, 3.5f,
                             Colour (0xff00d2ff).withAlpha (0.42f * amount));
                // Opacity starts from a floor of 0.22, so a faint lamp stays visible; a weight of
                // 0.5 gives 0.61.
                lampGradient (0xffe0f7fa, 0xff00f5d4, 0xff0091ea, juce::jlimit (0.22f, 1.0f, 0.22f + 0.78f * amount));

                // Because the weights sum to 1, at most one filament can show at a time, and none
                // when the thumb is midway between stations.
                if (amount > 0.55f)
                    filament (Colour (0xffffffff).withAlpha (0.85f * amount));
            }
            else
            {
                fillRounded (g, lamp, 1.8f, Colour (0x2600d2ff));
            }

            tick = near ? accent : Colour (0xff38455c);
            dot = near ? lightAccent : Colour (0xff1f2737);
        }

        g.setColour (tick);
        g.drawLine (xk, 32.0f, xk, 48.0f, 1.0f);
        g.setColour (dot);
        g.fillEllipse (xk - 2.5f, 38.5f, 5.0f, 5.0f);
    }

    // Thumb
    const auto t = s - 9.0f;
    // The shadow is the thumb's shape moved down 1.8 px. It is drawn first so only its lower edge
    // shows.
    fillRounded (g, { t, 31.8f, 18.0f, 22.0f }, 3.0f, Colour (0x80000000));

    const juce::Rectangle<float> thumb (t, 30.0f, 18.0f, 22.0f);
    // Sets the gradient that the next call fills with; fillRounded is not used here because it
    // would replace it with a flat colour.
    verticalGradient (g, thumb, Colour (locked ? 0xff3d3318 : 0xff323e52), Colour (locked ? 0xff1c1608 : 0xff141a24));
    g.fillRoundedRectangle (thumb, 3.0f);
    const auto thumbOutline = slider.isMouseOverOrDragging() ? accent : Colour (locked ? 0xff997a26 : 0xff576887);
    strokeRounded (g, thumb, 3.0f, 1.0f, thumbOutline);

    // Grip
    g.setColour (Colour (0xff0e1117));
    g.drawLine (t + 3.0f, 37.0f, t + 15.0f, 37.0f, 1.0f);
    g.drawLine (t + 3.0f, 44.0f, t + 15.0f, 44.0f, 1.0f);
    // The accent line marks the exact value position at s, the middle of the 18 px thumb.
    g.setColour (accent);
    g.fillRect (s - 1.0f, 32.5f, 2.0f, 17.0f);
}
