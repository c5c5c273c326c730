// Snapshots of the fonts-and-logo resources, the two look-and-feels and the custom controls,
// each at the size the editor gives it.
#include "Snapshots.h"

#include "HeadlessDisplay.h"

#include "BinaryData.h"
#include "editor/controls/AppFonts.h"
#include "editor/controls/CompressorLookAndFeel.h"
#include "editor/controls/SegmentedSliderSwitch.h"
#include "editor/controls/SmokePurpleLookAndFeel.h"
#include "editor/controls/SteppedRatioSlider.h"

namespace
{
using Cells = std::vector<std::pair<juce::String, juce::Image>>;
// Renders the editor's custom-drawn controls, logo and fonts in fixed states, without user input.
// Each sheet function builds a control at its editor size, forces a value, toggle or mouse state
// on it, and paints it into a captioned cell. Look-and-feel objects are shared within a sheet:
// they are created before the controls, and each control lets go of its one before it is
// destroyed. The table at the end gives the sheets their names.
constexpr float pi = juce::MathConstants<float>::pi;

juce::Image switchSheet()
{
    Cells cells;
    // Paints one switch. With glideTicks at 0 it shows the switch at rest in the state snap;
    // otherwise it starts in the opposite state, flips to snap and stops after that many animation
    // steps.
    auto shot = [&cells] (const juce::String& caption, bool snap, int glideTicks, bool highlighted)
    {
        SegmentedSliderSwitch sw ("HYBRID", "SNAP");
        sw.setBounds (0, 0, 134, 20);
        sw.setToggleState (glideTicks > 0 ? ! snap : snap, juce::dontSendNotification);
        // Runs on the starting state, before any flip, so glideTicks counts from the flip: "tick
        // 2" is two steps after it.
        sw.advanceAnimation();
        if (glideTicks > 0)
        {
            sw.setToggleState (snap, juce::dontSendNotification);
            for (int i = 0; i < glideTicks; ++i)
                sw.advanceAnimation();
        }
        if (highlighted)
            sw.setState (juce::Button::buttonOver);
        cells.emplace_back (caption, snapshots::paint (sw));
    };

    shot ("HYBRID", false, 0, false);
    shot ("SNAP", true, 0, false);
    shot ("gliding to SNAP, tick 2", true, 2, false);
    shot ("gliding to HYBRID, tick 3", false, 3, false);
    shot ("HYBRID highlighted", false, 0, true);
    shot ("SNAP highlighted", true, 0, true);
    return snapshots::sheet (cells, 2);
}

// One knob to draw. The size serves as both width and height, the ends of the range supply the
// "min" and "max" cells, and the accent is a 0xAARRGGBB colour.
struct KnobSetup
{
    juce::String name, unit;
    int size;
    juce::NormalisableRange<double> range;
    double defaultValue;
    juce::uint32 accent;
};

juce::Image knobSheet()
{
    SmokePurpleLookAndFeel knobLookAndFeel;
    const KnobSetup knobs[] = {
        { "threshold, purple", "dB", 68, { -60.0, 0.0, 0.1 }, -15.0, 0xffdf80ff },
        { "drive, gold", "%", 70, { 0.0, 100.0, 0.5 }, 25.0, 0xffffd700 },
        { "cyan accent", "dB", 68, { -12.0, 24.0, 0.1 }, 0.0, 0xff00d2ff },
    };

    Cells cells;
    for (const auto& k : knobs)
    {
        // Only the first entry spells out its pair type; the list's element type is deduced from
        // it, so the braces of the other two depend on it.
        for (const auto& [label, value] : { std::pair<const char*, double> { "min", k.range.start },
                                            { "default", k.defaultValue },
                                            { "max", k.range.end } })
        {
            juce::Slider knob;
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 20);
            knob.setTextValueSuffix (" " + k.unit);
            // Angles in radians, clockwise from twelve o'clock: 225 to 495 degrees, a 270 degree
            // sweep from lower left to lower right. The last argument stops the knob at its ends.
            knob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
            knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (k.accent));
            knob.setLookAndFeel (&knobLookAndFeel);
            // Must come before setValue, which limits the value to the current range. A new slider
            // runs from 0 to 10, so a threshold of -15 would end up as 0.
            knob.setNormalisableRange (k.range);
            knob.setValue (value, juce::dontSendNotification);
            knob.setBounds (0, 0, k.size, k.size);
            cells.emplace_back (k.name + " " + label, snapshots::paint (knob));
            // Detaches the knob while both objects are alive, so that nothing still refers to the
            // shared look-and-feel when it goes.
            knob.setLookAndFeel (nullptr);
        }
    }
    return snapshots::sheet (cells, 3);
}

// One button scheme. The ID is set as the component ID, and an empty one means a plain button
// inside a dialog. Where hasOnColour is false, textOn is a placeholder and is not applied.
struct ButtonSetup
{
    const char* id;
    const char* text;
    int width, height;
    juce::uint32 textOff, textOn;
    bool hasOnColour;
};

// Every text button scheme; wideOnly picks the preset name button, which gets a sheet of its own
// so the narrow buttons stay legible.
juce::Image buttonSheet (bool wideOnly)
{
    CompressorLookAndFeel lookAndFeel;
    const ButtonSetup buttons[] = {
        { "autoGain", "AUTO GAIN", 92, 20, 0xff70819c, 0xff00f5d4, true },
        { "ratioStep", "STEP", 68, 18, 0xff8f9eb5, 0xff00f5d4, true },
        { "bypass", "   ACTIVE", 112, 28, 0xffffffff, 0xfff0abfc, true },
        { "presetPrev", "<", 32, 28, 0xff00f5d4, 0, false },
        { "presetDisplay", "Default (Clean Studio)", 344, 28, 0xffffffff, 0, false },
        { "presetNext", ">", 32, 28, 0xff00f5d4, 0, false },
        { "colorEnable", "COLOR: ON", 102, 26, 0xffa68840, 0xffffd700, true },
        { "colorDelta", "DELTA: OFF", 102, 26, 0xffa68840, 0xfffff176, true },
        { "chartEnable", "CHART: ON", 72, 16, 0xff70819c, 0xff00f5d4, true },
        { "bandLow", "LOW: OFF (20Hz)", 104, 22, 0xff70819c, 0xff00f5d4, true },
        { "bandHigh", "HIGH: OFF (20k)", 104, 22, 0xff70819c, 0xffffab91, true },
        { "bandReset", "FULL SPECTRUM", 104, 22, 0xff8a9bb2, 0, false },
        { "", "dialog button", 104, 24, 0xffffffff, 0, false },
    };

    // Comes before the AlertWindow, which is a top-level window rather than a plain component.
    ensureHeadlessDisplay();
    // Never shown; it only serves as parent for the button without an ID. Being declared outside
    // the loops, it outlives those buttons, and each one leaves it when destroyed.
    juce::AlertWindow dialog ("", "", juce::MessageBoxIconType::NoIcon);
    Cells cells;

    for (const auto& b : buttons)
    {
        // Splits the table by width: only the 344 px preset name button exceeds 200, as the widest
        // of the others is 112. A new button wider than 200 would move to the wide sheet.
        if ((b.width > 200) != wideOnly)
            continue;

        // Toggle state and mouse state are separate, so "on" can be combined with highlighted.
        // "Pressed" is shown for the untoggled button only.
        for (const auto& [label, on, highlighted, down] :
             { std::tuple<const char*, bool, bool, bool> { "off", false, false, false },
               { "on", true, false, false },
               { "off highlighted", false, true, false },
               { "on highlighted", true, true, false },
               { "pressed", false, true, true } })
        {
            juce::TextButton button;
            button.setComponentID (b.id);
            button.setButtonText (b.text);
            button.setLookAndFeel (&lookAndFeel);
            button.setColour (juce::TextButton::textColourOffId, juce::Colour (b.textOff));
            // Skipped for schemes without an on colour, since their stored 0 would set a fully
            // transparent text colour.
            if (b.hasOnColour)
                button.setColour (juce::TextButton::textColourOnId, juce::Colour (b.textOn));
            button.setToggleState (on, juce::dontSendNotification);
            button.setBounds (0, 0, b.width, b.height);
            if (juce::String (b.id).isEmpty())
                dialog.addChildComponent (button); // no ID inside a dialog: the dialog scheme
            // Down is tested first, so the "pressed" row, which sets both flags, becomes
            // buttonDown and not buttonOver.
            button.setState (down ? juce::Button::buttonDown
                                  : highlighted ? juce::Button::buttonOver : juce::Button::buttonNormal);

            const auto name = juce::String (b.id).isEmpty() ? juce::String ("(in dialog)") : juce::String (b.id);
            cells.emplace_back (name + " " + label, snapshots::paint (button));
            button.setLookAndFeel (nullptr);
        }
    }
    // Five matches the number of states per button, which keeps one button's states together.
    return snapshots::sheet (cells, wideOnly ? 2 : 5);
}

juce::Image styleSelectorSheet()
{
    CompressorLookAndFeel lookAndFeel;
    Cells cells;

    // The snap flag reaches the slider only through its interval, 1.0 or 0.001. That is all the
    // look-and-feel gets to tell SNAP from HYBRID.
    auto shot = [&] (const juce::String& caption, bool snap, double value)
    {
        juce::Slider style (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        style.setLookAndFeel (&lookAndFeel);
        style.setRange (0.0, 2.0, snap ? 1.0 : 0.001);
        style.setValue (value, juce::dontSendNotification);
        style.setBounds (0, 0, 495, 62);
        cells.emplace_back (caption, snapshots::paint (style));
        style.setLookAndFeel (nullptr);
    };

    // 0.5 and 1.6 lie between the three whole styles. The snapping loop below leaves such values
    // out, because an interval of 1 would round them.
    for (const auto value : { 0.0, 0.5, 1.0, 1.6, 2.0 })
        shot ("HYBRID (cyan) style " + juce::String (value, 1), false, value);
    for (const auto value : { 0.0, 1.0, 2.0 })
        shot ("SNAP (gold) style " + juce::String (value, 0), true, value);

    return snapshots::sheet (cells, 2);
}

// The logo as the header draws it (fitted into 88 x 17 at 95 % opacity), and enlarged.
juce::Image logoSheet()
{
    const auto logo = juce::Drawable::createFromImageData (BinaryData::PelridgeLogo_svg,
                                                           (size_t) BinaryData::PelridgeLogo_svgSize);
    // If the SVG can't be parsed, the sheet is an empty image.
    if (logo == nullptr)
        return {};

    // Fits the logo into a box of the given logical size, keeping its proportions, and renders it
    // at the snapshot scale.
    auto drawInto = [&logo] (int boxW, int boxH)
    {
        juce::Image image (juce::Image::ARGB, boxW * snapshots::scale, boxH * snapshots::scale, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff0d1016));
        const auto bounds = logo->getDrawableBounds();
        // The smaller ratio wins, so the logo never overflows. A 176 x 17 logo in the 88 x 17 box
        // would get min (0.5, 1) = 0.5 and be drawn 88 x 8.5, with 4.25 px free above and below.
        const auto s = juce::jmin ((float) boxW / bounds.getWidth(), (float) boxH / bounds.getHeight());
        // The steps apply in the order written: move the logo's corner to the origin, shrink or
        // enlarge it, centre it in the box, and only then go to image pixels. The centring offsets
        // are in box units, so the snapshot scale has to come last.
        const auto transform = juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                   .scaled (s)
                                   .translated (((float) boxW - bounds.getWidth() * s) * 0.5f,
                                                ((float) boxH - bounds.getHeight() * s) * 0.5f)
                                   .scaled ((float) snapshots::scale);
        logo->draw (g, 0.95f, transform);
        return image;
    };

    Cells cells;
    cells.emplace_back ("header box 88 x 17", drawInto (88, 17));
    // Four times the header box in both directions, so the fit is the same, only larger.
    cells.emplace_back ("enlarged", drawInto (352, 68));

    // The embedded faces, for a glance at the weights.
    juce::Image type (juce::Image::ARGB, 352 * snapshots::scale, 40 * snapshots::scale, true);
    {
        // The inner scope ends the Graphics, and so the drawing, before the image goes into a
        // cell.
        juce::Graphics g (type);
        g.fillAll (snapshots::background);
        // Lets the coordinates below stay in the 352 x 40 logical size whatever the snapshot
        // scale.
        g.addTransform (juce::AffineTransform::scale ((float) snapshots::scale));
        g.setColour (juce::Colours::white);
        g.setFont (AppFonts::bold (12.0f));
        g.drawText ("COMPRESSOR TYPE  FET OPTO TUBE  (Bold 12)", 4, 2, 344, 18, juce::Justification::centredLeft);
        g.setFont (AppFonts::regular (12.0f));
        g.drawText ("Default (Clean Studio)  -15.0 dB  4.0:1  (Regular 12)", 4, 20, 344, 18,
                    juce::Justification::centredLeft);
    }
    cells.emplace_back ("embedded Roboto Slab", type);
    return snapshots::sheet (cells, 1);
}
} // namespace

// The button sheet takes an argument, so two lambdas fix it and give the table functions without
// parameters.
SnapshotTable controlSnapshots()
{
    return {
        { "switch", switchSheet },
        { "knobs", knobSheet },
        { "buttons", [] { return buttonSheet (false); } },
        { "buttons_preset_display", [] { return buttonSheet (true); } },
        { "style_selector", styleSelectorSheet },
        { "logo_and_fonts", logoSheet },
    };
}
