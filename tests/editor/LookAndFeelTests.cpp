/*
 * Pins the colours, fonts, sizes and painted pixels of the two look-and-feel classes to fixed
 * expected values. Most tests hand a bare component to a chooser or layout method and compare what
 * comes back, with no window open. The knob and lamp tests paint into an off-screen image and read
 * its pixels instead. Tables of cases put values on both sides of a rule's limit, so a limit moved
 * by one step fails a named row.
 */
#include <gtest/gtest.h>

#include "HeadlessDisplay.h"
#include "editor/controls/AppFonts.h"
#include "editor/controls/CompressorLookAndFeel.h"

namespace
{
// Packs a colour as 0xAARRGGBB, so a comparison covers alpha too and a failure prints a plain
// number.
juce::uint32 argb (juce::Colour c)
{
    return c.getARGB();
}

// Blank means fully transparent, not black, so the image must have been cleared when it was made.
// The scan stops at the first pixel with any alpha; an image with no pixels counts as blank.
bool imageIsBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST (SmokePurpleLookAndFeel, DarkColourTableCoversTextBoxesMenusDialogsAndEditors)
{
    struct Case
    {
        // The raw colour id; the trace below prints it in hex, so a failing row can be found by
        // searching the table.
        int id;
        juce::uint32 colour;
    };
    const Case cases[] = {
        { 0x1001400, 0xffffffff }, { 0x1001700, 0x00000000 }, { 0x1001600, 0xffdf80ff }, { 0x1000700, 0xff222222 },
        { 0x1000600, 0xffffffff }, { 0x1000601, 0xff00d2ff }, { 0x1000900, 0xff333333 }, { 0x1000800, 0xff00f5d4 },
        { 0x1000b00, 0xff222222 }, { 0x1001800, 0xff222222 }, { 0x1001810, 0xffffffff }, { 0x1001820, 0xff374151 },
        { 0x1000200, 0xff181818 }, { 0x1000201, 0xffffffff }, { 0x1000205, 0xff374151 }, { 0x1000206, 0xff00d2ff },
    };

    CompressorLookAndFeel main; // inherits the table unchanged
    SmokePurpleLookAndFeel knobs;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        EXPECT_EQ (argb (knobs.findColour (c.id)), c.colour);
        // The same row is checked on the derived class, so an override of one of these ids there
        // fails here.
        EXPECT_EQ (argb (main.findColour (c.id)), c.colour);
    }
}

TEST (SmokePurpleLookAndFeel, BoldStylesGetTheEmbeddedBoldFaceEverythingElseRegular)
{
    SmokePurpleLookAndFeel lf;
    // Typefaces are compared by address, so AppFonts has to return the same object for each call;
    // an equal but separate copy would fail.
    const auto bold = AppFonts::getRobotoSlabBold().get();
    const auto regular = AppFonts::getRobotoSlabRegular().get();

    // The family name is one that plays no part in the choice: the style alone decides, in either
    // letter case, and "Bold Italic" still counts as bold.
    for (const auto* style : { "Bold", "bold", "Bold Italic" })
        EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Any Family", style, 12.0f)).get(), bold) << style;

    // "SemiBold" contains the word "Bold" but must get the regular face, so a plain substring
    // search in the style would be wrong.
    for (const auto* style : { "Regular", "SemiBold", "Italic", "" })
        EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Any Family", style, 12.0f)).get(), regular) << style;
}

TEST (SmokePurpleLookAndFeel, KnobAccentChoosesGlowsTrackAndHighlight)
{
    struct Case
    {
        const char* what;
        // When false the knob is given no colour, and accent holds the default the palette must
        // fall back to.
        bool hasOwnColour;
        juce::uint32 accent, outer, inner, track, highlight;
    };
    // Accents other than the default purple become their own glows with only the alpha changed:
    // 0xffc80000 gives 0x38c80000 outside and 0x80c80000 inside. The default purple has glows of a
    // different hue. Track and highlight come in three sets, and the near-miss rows mark the
    // limits: red 201 with blue 119 gets the warm track 0xff281f12, while red 200 or blue 120 gets
    // 0xff201a29.
    const Case cases[] = {
        { "no own colour", false, 0xffdf80ff, 0x33b845ff, 0x77c94aff, 0xff201a29, 0xfffaedff },
        { "exact default purple", true, 0xffdf80ff, 0x33b845ff, 0x77c94aff, 0xff201a29, 0xfffaedff },
        { "gold is warm", true, 0xffffd700, 0x38ffd700, 0x80ffd700, 0xff281f12, 0xfffffde7 },
        { "red 201 blue 119 is warm", true, 0xffc90077, 0x38c90077, 0x80c90077, 0xff281f12, 0xfffffde7 },
        { "red 200 is not warm", true, 0xffc80000, 0x38c80000, 0x80c80000, 0xff201a29, 0xfffaedff },
        { "blue 120 is not warm", true, 0xffff0078, 0x38ff0078, 0x80ff0078, 0xff201a29, 0xfffaedff },
        { "cyan is cool", true, 0xff00d2ff, 0x3800d2ff, 0x8000d2ff, 0xff122028, 0xffe1f5fe },
        { "blue 200 is not cool", true, 0xff0000c8, 0x380000c8, 0x800000c8, 0xff201a29, 0xfffaedff },
        { "red 100 is not cool", true, 0xff6400ff, 0x386400ff, 0x806400ff, 0xff201a29, 0xfffaedff },
        { "green is neither", true, 0xff40c040, 0x3840c040, 0x8040c040, 0xff201a29, 0xfffaedff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component parent;
        juce::Slider knob;
        parent.addChildComponent (knob);
        // A colour from the parent must not count as the knob's own.
        parent.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffffd700));
        if (c.hasOwnColour)
            knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (c.accent));

        const auto p = SmokePurpleLookAndFeel::knobPaletteFor (knob);
        EXPECT_EQ (argb (p.accent), c.accent);
        EXPECT_EQ (argb (p.outerGlow), c.outer);
        EXPECT_EQ (argb (p.innerGlow), c.inner);
        EXPECT_EQ (argb (p.track), c.track);
        EXPECT_EQ (argb (p.pointerHighlight), c.highlight);
    }
}

TEST (SmokePurpleLookAndFeel, KnobTooSmallForItsMarginPaintsNothing)
{
    SmokePurpleLookAndFeel lf;
    juce::Slider knob;
    // The last argument clears the image, which the blank check relies on.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);

    // The height of 20 would be enough; the width of 8 alone must stop the drawing, so the smaller
    // side decides.
    lf.drawRotarySlider (g, 0, 0, 8, 20, 0.5f, 1.25f * juce::MathConstants<float>::pi,
                         2.75f * juce::MathConstants<float>::pi, knob);
    EXPECT_TRUE (imageIsBlank (image));

    // The image is not cleared between the two calls, so the call that paints has to come second.
    lf.drawRotarySlider (g, 0, 0, 10, 10, 0.5f, 1.25f * juce::MathConstants<float>::pi,
                         2.75f * juce::MathConstants<float>::pi, knob);
    EXPECT_FALSE (imageIsBlank (image));
}

TEST (CompressorLookAndFeel, ButtonFillFollowsHoverThenPress)
{
    juce::TextButton plain;
    juce::TextButton preset;
    preset.setComponentID ("presetDisplay");

    EXPECT_EQ (argb (CompressorLookAndFeel::buttonFillFor (plain, false, false)), 0xff101c26u);
    EXPECT_EQ (argb (CompressorLookAndFeel::buttonFillFor (plain, true, false)), 0xff2f3942u);
    EXPECT_EQ (argb (CompressorLookAndFeel::buttonFillFor (plain, false, true)), 0xff0e1922u);
    // Hover is applied first and press darkens its result to about nine tenths: red 0x2f (47)
    // becomes 0x2a (42), just as the resting 0x10 (16) becomes 0x0e (14).
    EXPECT_EQ (argb (CompressorLookAndFeel::buttonFillFor (plain, true, true)), 0xff2a333bu);
    EXPECT_EQ (argb (CompressorLookAndFeel::buttonFillFor (preset, true, false)), 0xff3e3e3eu);
}

TEST (CompressorLookAndFeel, SchemeIsChosenByComponentIdExactly)
{
    struct Case
    {
        const char* id;
        bool on;
        juce::uint32 fill, outline;
    };
    // "Bypass" with a capital gets the same resting fill as a button without an id, so ids are
    // matched case-sensitively. "bandReset" has one pair of colours for both toggle states.
    const Case cases[] = {
        { "bypass", false, 0xff180826, 0xffc084fc },     { "bypass", true, 0xff241028, 0xffd946ef },
        { "colorDelta", true, 0xff332508, 0xffffd700 },  { "autoGain", true, 0xff072213, 0xff00e676 },
        { "bandHigh", true, 0xff261108, 0xffff7043 },    { "bandReset", false, 0xff121722, 0xff323f54 },
        { "bandReset", true, 0xff121722, 0xff323f54 },   { "chartEnable", false, 0xff12151c, 0xff2d3748 },
        { "ratioStep", true, 0xff0a1c26, 0xff00d2ff },   { "presetNext", false, 0xff111722, 0xff2b3a4d },
        { "Bypass", false, 0xff101c26, 0xff00d2ff },     { "", true, 0xff241b12, 0xffff9800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + (c.on ? " on" : " off"));
        juce::TextButton b;
        b.setComponentID (c.id);
        b.setToggleState (c.on, juce::dontSendNotification);
        const auto scheme = CompressorLookAndFeel::buttonSchemeFor (b, false, false);
        EXPECT_EQ (argb (scheme.fill), c.fill);
        EXPECT_EQ (argb (scheme.outline), c.outline);
    }
}

TEST (CompressorLookAndFeel, DialogButtonsGetTheAlertSchemeUnlessTheyHaveAKnownId)
{
    ensureHeadlessDisplay();
    juce::AlertWindow dialog ("Save", "Name", juce::MessageBoxIconType::NoIcon);
    // The buttons sit one level below the dialog, so the scheme must be found by searching all
    // ancestors, not just the direct parent.
    juce::Component holder;
    dialog.addAndMakeVisible (holder);

    juce::TextButton anonymous, known;
    known.setComponentID ("presetDisplay");
    holder.addAndMakeVisible (anonymous);
    holder.addAndMakeVisible (known);

    EXPECT_EQ (argb (CompressorLookAndFeel::buttonSchemeFor (anonymous, false, false).fill), 0xff2a2e37u);
    EXPECT_EQ (argb (CompressorLookAndFeel::buttonSchemeFor (anonymous, true, false).outline), 0xff00f5d4u);
    // The id takes precedence over the dialog: this is the button's usual fill, not the alert one.
    EXPECT_EQ (argb (CompressorLookAndFeel::buttonSchemeFor (known, false, false).fill), 0xff222222u);
}

TEST (CompressorLookAndFeel, ChartAndBandButtonsUseEmbeddedBoldOthersTheDefaultFace)
{
    CompressorLookAndFeel lf;
    juce::TextButton b;

    // These sizes are in points, which depend on the typeface's metrics, hence the small
    // tolerance; the default face below is checked by its height in pixels.
    for (const auto& [id, points] : { std::pair<const char*, float> { "chartEnable", 8.0f }, { "bandLow", 8.5f },
                                      { "bandHigh", 8.5f }, { "bandReset", 8.5f } })
    {
        b.setComponentID (id);
        const auto font = lf.getTextButtonFont (b, 22);
        EXPECT_EQ (font.getTypefacePtr().get(), AppFonts::getRobotoSlabBold().get()) << id;
        EXPECT_NEAR (font.getHeightInPoints(), points, 1.0e-4f) << id;
    }

    b.setComponentID ("presetDisplay");
    const auto font = lf.getTextButtonFont (b, 28);
    EXPECT_NE (font.getTypefaceName(), "Roboto Slab");
    EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
    EXPECT_FALSE (font.isBold());
    // The default height is six tenths of the button's, up to 16: a button of 20 gives 12, while
    // one of 28 would give 16.8 and is held at 16.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (b, 20).getHeight(), 12.0f);
}

TEST (CompressorLookAndFeel, StyleSelectorTrackLeavesRoomForTheStationLabels)
{
    CompressorLookAndFeel lf;
    juce::Slider style (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);

    style.setSize (495, 62);
    auto layout = lf.getSliderLayout (style);
    // 25 pixels are taken off each end: 495 - 2 * 25 = 445. The height is left whole.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (25, 0, 445, 62));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    EXPECT_EQ (lf.getSliderThumbRadius (style), 25);

    // Taking 50 from 40 would leave a negative width, so the track is held at one pixel.
    style.setSize (40, 62);
    EXPECT_EQ (lf.getSliderLayout (style).sliderBounds.getWidth(), 1);

    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setSize (30, 200);
    EXPECT_EQ (lf.getSliderThumbRadius (vertical), 12);
}

TEST (CompressorLookAndFeel, HybridLampsLightUpInProportionToTheirGlow)
{
    // Stations at 40 (FET), 240 (OPTO) and 440 (TUBE); the probe is one pixel right of a lamp's
    // centre line, on its middle row, clear of the filament.
    struct Case
    {
        float sliderPos;
        int station;
        float glow;
    };
    // Glow falls evenly from 1 at a station to 0 at the next, 200 pixels away. At 90 the first
    // lamp is 50 away, so 1 - 50 / 200 = 0.75, and the second is 150 away, so 0.25. At 345 the
    // third is 95 away, which gives 0.525.
    const Case cases[] = {
        { 90.0f, 0, 0.75f }, { 90.0f, 1, 0.25f }, { 140.0f, 0, 0.5f }, { 140.0f, 1, 0.5f },
        { 240.0f, 1, 1.0f }, { 390.0f, 1, 0.25f }, { 390.0f, 2, 0.75f }, { 345.0f, 2, 0.525f },
    };
    // These follow from the track passed to drawLinearSlider: x = 40 and width 400 put them at its
    // start, middle and end.
    const float stations[] = { 40.0f, 240.0f, 440.0f };

    ensureHeadlessDisplay();
    CompressorLookAndFeel lf;
    juce::Slider style (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    style.setRange (0.0, 2.0, 0.001); // HYBRID

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sliderPos) + " station " + juce::String (c.station));
        juce::Image image (juce::Image::ARGB, 480, 62, true);
        {
            // The inner block ends the drawing before the pixel is read. The black fill makes the
            // image opaque, so blending gives plain colours.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            lf.drawLinearSlider (g, 40, 0, 400, 62, c.sliderPos, 0.0f, 0.0f, juce::Slider::LinearHorizontal, style);
        }

        // Under the lamp: the pill with the glow over it. The lamp: its gradient at the middle row
        // (t = 0.5, between the 0.45 and 1.0 stops) at the opacity its glow gives.
        const auto under = juce::Colour (0xff07090e).overlaidWith (juce::Colour (0xff00d2ff).withAlpha (0.42f * c.glow));
        const auto lamp = juce::Colour (0xff00f5d4).interpolatedWith (juce::Colour (0xff0091ea), 0.05f / 0.55f);
        // A dark lamp keeps an opacity of 0.22 and a full glow reaches 1.0; a glow of 0.25 gives
        // 0.22 + 0.195 = 0.415.
        const auto opacity = juce::jlimit (0.22f, 1.0f, 0.22f + 0.78f * c.glow);
        const auto expected = under.interpolatedWith (lamp, opacity);

        const auto got = image.getPixelAt ((int) stations[c.station] + 1, 25);
        // Each blend rounds to whole levels, so a few levels of difference are allowed per
        // channel.
        EXPECT_NEAR (got.getRed(), expected.getRed(), 3);
        EXPECT_NEAR (got.getGreen(), expected.getGreen(), 3);
        EXPECT_NEAR (got.getBlue(), expected.getBlue(), 3);
    }
}
