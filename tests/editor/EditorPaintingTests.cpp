// Pixel probes of what the editor window paints itself (children excluded): frame, panels,
// titles, logo and the metering station for known meter values.
#include <gtest/gtest.h>

#include "HeadlessDisplay.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "editor/controls/AppFonts.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <functional>
#include <ostream>

namespace
{
using Pred = std::function<bool (juce::Colour)>;

// The metering station at 1060 x 750: meters from y 398, 302 px high, inner height 298.
constexpr int inMeterColumn = 846, outMeterColumn = 998, grBarColumn = 922;
constexpr int meterInnerTop = 400, meterInnerBottom = 698;
const juce::Colour meterBody (0xff040914);

int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

Pred near (juce::Colour target, int tolerance = 12)
{
    return [=] (juce::Colour c) { return channelDistance (c, target) <= tolerance; };
}

bool isGold (juce::Colour c) { return c.getRed() > 170 && c.getGreen() > 140 && c.getBlue() < 100; }
bool isSkyBlue (juce::Colour c) { return c.getBlue() > 170 && c.getRed() < 150; }

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const Pred& pred)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += pred (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

// The horizontal extent of the pixels matching pred: where a line of text starts and ends.
juce::Range<int> inkColumns (const juce::Image& image, juce::Rectangle<int> area, const Pred& pred)
{
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (pred (image.getPixelAt (x, y)))
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return { first, last + 1 };
}

struct PaintedEditor : ::testing::Test
{
    PaintedEditor() { ensureHeadlessDisplay(); }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paint (g);
        return image;
    }

    void setMeters (float grDb, float inLinear, float outLinear)
    {
        editor.grDisplay = grDb;
        editor.inLevelDisplay = inLinear;
        editor.outLevelDisplay = outLinear;
    }

    QuorvaneAudioProcessor processor;
    QuorvaneAudioProcessorEditor editor { processor };
};

// Top of the level bar in a meter column: scans up from the bottom while the pixels are not
// the meter's empty body. Returns meterInnerBottom when there is no bar.
int levelBarTop (const juce::Image& image, int column)
{
    int y = meterInnerBottom - 1;
    while (y >= meterInnerTop - 2 && channelDistance (image.getPixelAt (column, y), meterBody) > 24)
        --y;
    return y + 1;
}

// Lower end of the gain-reduction bar, scanning down from its top. meterInnerTop when empty.
int grBarBottom (const juce::Image& image)
{
    int y = meterInnerTop;
    while (y < meterInnerBottom + 2 && channelDistance (image.getPixelAt (grBarColumn, y), meterBody) > 24)
        ++y;
    return y;
}
} // namespace

TEST_F (PaintedEditor, WindowEdgeIsBevelledAndHeaderLinesSitAtItsFoot)
{
    const auto image = paint();
    struct Probe { int x, y; juce::uint32 colour; };
    const Probe probes[] = {
        { 0, 500, 0xff4b5563 },    { 1, 500, 0xff374151 },    // lit left edge
        { 1059, 500, 0xff050608 }, { 1058, 500, 0xff0a0c10 }, // shaded right edge
        { 500, 749, 0xff050608 },  { 500, 748, 0xff0a0c10 },  // shaded bottom edge
        { 4, 500, 0xff1f242d },    { 500, 745, 0xff1f242d },  // inset frame
        { 500, 74, 0xff374151 },   { 500, 75, 0xff08090c },   // header band's lower edge
        { 100, 590, 0xff3b1660 },  { 292, 500, 0xff3b1660 },  // dynamics separators
        { 600, 590, 0xff4d3a10 },                             // colouration separator
    };
    for (const auto& p : probes)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), p.colour) << "at " << p.x << ", " << p.y;
}

// The window says it is opaque, so a host's wrapper paints nothing beneath it: every pixel of the
// whole window, children included, must then be painted opaque, with or without the caches and at
// whole and fractional scales.
TEST_F (PaintedEditor, OpaqueWindowPaintsEveryPixelOpaque)
{
    ASSERT_TRUE (editor.isOpaque());
    for (const bool cached : { true, false })
        for (const float scale : { 1.0f, 1.25f, 2.0f })
        {
            editor.setPaintCachesEnabled (cached);
            juce::Image image (juce::Image::ARGB, juce::roundToInt (1060 * scale), juce::roundToInt (750 * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                editor.paintEntireComponent (g, true);
            }
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
            int transparent = 0;
            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    transparent += pixels.getPixelColour (x, y).getAlpha() < 255 ? 1 : 0;
            EXPECT_EQ (transparent, 0) << (cached ? "cached" : "uncached") << " at scale " << scale;
        }
}

TEST_F (PaintedEditor, LowWindowGetsAHeaderBandOfItsFullHeight)
{
    editor.setSize (1060, 50);
    const auto image = paint();
    // Probed in the first column: the lower panels have no room in such a window and spill over the header.
    EXPECT_EQ (image.getPixelAt (0, 49).getARGB(), 0xff374151u);
    EXPECT_TRUE (near (juce::Colour (0xff0d0f13), 2) (image.getPixelAt (0, 48)));
}

TEST_F (PaintedEditor, BackgroundRunsDiagonallyFromGreyToNearBlack)
{
    const auto image = paint();
    // Between the dynamics and colouration panels, outside the sheen and the glow: the
    // background gradient alone, 0xff181b21 at 35 % and 0xff121419 at 75 % along the diagonal.
    const auto along = (542.5f * 1060 + 500.5f * 750) / (1060.0f * 1060 + 750.0f * 750);
    ASSERT_TRUE (along > 0.35f && along < 0.75f);
    const auto expected = juce::Colour (0xff181b21).interpolatedWith (juce::Colour (0xff121419), (along - 0.35f) / 0.4f);
    EXPECT_LE (channelDistance (image.getPixelAt (542, 500), expected), 2);

    // The left sheen stops at 0.45 W: the two sides of that column differ only by the background.
    // Probed above the panels, where only the background, the sheen and the glow are drawn.
    const auto tinted = image.getPixelAt (470, 318), beyond = image.getPixelAt (480, 318);
    EXPECT_GT (tinted.getBlue() - beyond.getBlue(), 6);
}

TEST_F (PaintedEditor, PanelFacesShadeFromTopToBottom)
{
    const auto image = paint();
    struct Panel { const char* name; int x; juce::uint32 top, bottom; };
    const Panel panels[] = {
        { "dynamics", 25, 0xff251238, 0xff12061d },
        { "colouration", 555, 0xff241a08, 0xff140f03 },
        { "metering", 810, 0xff0c192e, 0xff060d19 },
    };
    // Halfway down the 412 px panels, y 324 .. 736.
    for (const auto& p : panels)
    {
        const auto expected = juce::Colour (p.top).interpolatedWith (juce::Colour (p.bottom), (530.5f - 324) / 412);
        EXPECT_LE (channelDistance (image.getPixelAt (p.x, 530), expected), 2) << p.name;
    }
}

TEST_F (PaintedEditor, TitlesAreWrittenInTheirColours)
{
    const auto image = paint();
    struct Title { const char* text; juce::Rectangle<int> area; Pred colour; };
    const Title titles[] = {
        { "QUORVANE", { 18, 18, 222, 22 }, [] (juce::Colour c) { return c.getBrightness() > 0.8f; } },
        { "HYBRID COMPRESSOR", { 18, 41, 222, 16 }, near (juce::Colour (0xffd8b4fe), 30) },
        { "PRESET / CONFIGURATION", { 260, 14, 250, 12 }, [] (juce::Colour c) { return c.getBlue() > 170 && c.getGreen() > 140 && c.getRed() < 60; } },
        { "PLUGIN", { 710, 14, 100, 12 }, near (juce::Colour (0xffc084fc), 30) },
        { "DYNAMICS", { 38, 468, 80, 16 }, near (juce::Colour (0xffc4b5fd), 30) },
        { "BALLISTICS & OUTPUT", { 38, 600, 240, 16 }, near (juce::Colour (0xffc4b5fd), 30) },
        { "METERING STATION", { 805, 332, 235, 16 }, near (juce::Colour (0xff38bdf8), 30) },
        { "IN caption", { 821, 704, 50, 16 }, near (juce::Colour (0xff38bdf8), 30) },
        { "GR caption", { 897, 704, 50, 16 }, near (juce::Colour (0xff38bdf8), 30) },
        { "OUT caption", { 973, 704, 50, 16 }, near (juce::Colour (0xff38bdf8), 30) },
    };
    for (const auto& t : titles)
        EXPECT_GT (countPixels (image, t.area, t.colour), 10) << t.text;
}

TEST_F (PaintedEditor, StyleReadoutFrameIsGoldInSnapAndPurpleInHybrid)
{
    // The frame's left edge, where the inner and outer outlines overlap.
    editor.styleLockSwitch.setToggleState (true, juce::dontSendNotification);
    const auto snap = paint().getPixelAt (39, 437);
    EXPECT_GT (snap.getRed(), 100);
    EXPECT_LT (snap.getBlue(), 60);

    editor.styleLockSwitch.setToggleState (false, juce::dontSendNotification);
    const auto hybrid = paint().getPixelAt (39, 437);
    EXPECT_GT (hybrid.getBlue(), 100);
    EXPECT_GT (hybrid.getRed(), 100);
}

TEST_F (PaintedEditor, ScrewsBelowTheHeaderShowTheirHeadAndSocket)
{
    const auto image = paint();
    // Screws at (11, 256), (W - 11, 256), (11, H - 11), (W - 11, H - 11); the top two lie under the header band.
    const juce::Point<int> screws[] = { { 11, 256 }, { 1049, 256 }, { 11, 739 }, { 1049, 739 } };
    for (const auto s : screws)
    {
        const auto socket = image.getPixelAt (s.x, s.y);
        const auto litHead = image.getPixelAt (s.x - 4, s.y - 4);
        EXPECT_LE (channelDistance (socket, juce::Colour (0xff0a0d13)), 12) << s.x << ", " << s.y;
        EXPECT_GT (litHead.getBrightness(), socket.getBrightness() + 0.1f) << s.x << ", " << s.y;
    }
}

TEST_F (PaintedEditor, MissingLogoFallsBackToTheMakersName)
{
    editor.logoDrawable.reset();
    const auto image = paint();
    EXPECT_GT (countPixels (image, { 954, 10, 88, 17 }, [] (juce::Colour c) { return c.getBrightness() > 0.75f; }), 10);
}

TEST_F (PaintedEditor, WideLogoIsScaledDownAndCentredInItsBox)
{
    // A 176 x 17 white block: half size, 88 x 8.5, from y 14.25 to 22.75.
    auto logo = std::make_unique<juce::DrawablePath>();
    juce::Path block;
    block.addRectangle (0, 0, 176, 17);
    logo->setPath (block);
    logo->setFill (juce::Colours::white);
    editor.logoDrawable = std::move (logo);

    const auto image = paint();
    const auto isWhite = [] (juce::Colour c) { return c.getBrightness() > 0.9f; };
    EXPECT_TRUE (isWhite (image.getPixelAt (958, 18)));
    EXPECT_TRUE (isWhite (image.getPixelAt (1038, 21)));
    EXPECT_FALSE (isWhite (image.getPixelAt (998, 13)));
    EXPECT_FALSE (isWhite (image.getPixelAt (998, 23)));
    EXPECT_FALSE (isWhite (image.getPixelAt (952, 18)));
    EXPECT_FALSE (isWhite (image.getPixelAt (1043, 18)));
}

// Level meters: -50 .. +6 dB over the 298 px inner height, rising from y 698.
struct LevelCase { float linear; float expectedTop; };
void PrintTo (const LevelCase& c, std::ostream* os) { *os << "level " << c.linear; }

class LevelMeterHeights : public PaintedEditor, public ::testing::WithParamInterface<LevelCase> {};

TEST_P (LevelMeterHeights, BarRisesToItsLevelOnTheScale)
{
    const auto c = GetParam();
    setMeters (0.0f, c.linear, c.linear);
    const auto image = paint();
    for (const int column : { inMeterColumn, outMeterColumn })
        EXPECT_NEAR ((float) levelBarTop (image, column), c.expectedTop, 1.0f) << "column " << column;
}

INSTANTIATE_TEST_SUITE_P (FromSilenceToFullScale, LevelMeterHeights, ::testing::Values (
    LevelCase { 0.0f, 698.0f },       // silence: no bar
    LevelCase { 0.00001f, 698.0f },   // counts as silence
    LevelCase { 0.125f, 528.0f },     // -18.06 dB
    LevelCase { 0.5f, 464.0f },       // -6.02 dB
    LevelCase { 1.0f, 431.9f },       // 0 dB reaches the 0 dB mark (50/56 of the height)
    LevelCase { 2.0f, 400.0f }));     // +6 dB: full

TEST_F (PaintedEditor, InputAndOutputMetersFollowTheirOwnLevels)
{
    setMeters (0.0f, 0.0f, 1.0f);
    const auto image = paint();
    EXPECT_EQ (levelBarTop (image, inMeterColumn), meterInnerBottom);
    EXPECT_NEAR ((float) levelBarTop (image, outMeterColumn), 431.9f, 1.0f);
}

TEST_F (PaintedEditor, LevelMeterColourDependsOnlyOnHeight)
{
    setMeters (0.0f, 1.0f, 1.0f);
    const auto at0dB = paint().getPixelAt (inMeterColumn, 600);
    setMeters (0.0f, 2.0f, 2.0f);
    const auto full = paint();
    EXPECT_EQ (at0dB.getARGB(), full.getPixelAt (inMeterColumn, 600).getARGB());
    // Pale at the top, dark blue at the bottom.
    EXPECT_GT (full.getPixelAt (inMeterColumn, 402).getBrightness(), full.getPixelAt (inMeterColumn, 695).getBrightness() + 0.2f);
}

// Gain reduction: 0 .. 24 dB over 298 px, hanging from y 400.
struct ReductionCase { float grDb; float expectedBottom; };
void PrintTo (const ReductionCase& c, std::ostream* os) { *os << c.grDb << " dB of reduction"; }

class GainReductionBar : public PaintedEditor, public ::testing::WithParamInterface<ReductionCase> {};

TEST_P (GainReductionBar, HangsFromTheTopAndGrowsDownwards)
{
    const auto c = GetParam();
    setMeters (c.grDb, 0.0f, 0.0f);
    EXPECT_NEAR ((float) grBarBottom (paint()), c.expectedBottom, 1.0f);
}

INSTANTIATE_TEST_SUITE_P (ZeroToBeyondTheScale, GainReductionBar, ::testing::Values (
    ReductionCase { 0.0f, 400.0f },
    ReductionCase { 0.05f, 400.0f },   // 0.6 px: too little to draw
    ReductionCase { 6.0f, 474.5f },
    ReductionCase { 12.0f, 549.0f },
    ReductionCase { 30.0f, 698.0f })); // limited to 24 dB

TEST_F (PaintedEditor, GainReductionBarIsGoldAtTheTopAndRedAtItsEnd)
{
    for (const float gr : { 6.0f, 24.0f })
    {
        setMeters (gr, 0.0f, 0.0f);
        const auto image = paint();
        const auto bottom = grBarBottom (image);
        EXPECT_TRUE (isGold (image.getPixelAt (grBarColumn, 401))) << gr;
        const auto end = image.getPixelAt (grBarColumn, bottom - 2);
        EXPECT_GT (end.getRed(), 200) << gr;
        EXPECT_LT (end.getGreen(), 90) << gr;
    }
}

TEST_F (PaintedEditor, ScaleLabelsTurnGoldOnceTheReductionReachesThem)
{
    setMeters (6.0f, 0.0f, 0.0f);
    const auto image = paint();
    // Label rows for 0, -3, -6, -9, -12, -18, -24 dB.
    struct Tick { int labelY; bool reached; };
    const Tick ticks[] = { { 393, true }, { 430, true }, { 467, true }, { 504, false },
                           { 542, false }, { 616, false }, { 691, false } };
    for (const auto& t : ticks)
    {
        const juce::Rectangle<int> label (939, t.labelY, 24, 14);
        EXPECT_EQ (countPixels (image, label, isGold) > 3, t.reached) << "label at " << t.labelY;
        EXPECT_EQ (countPixels (image, label, isSkyBlue) > 3, ! t.reached) << "label at " << t.labelY;
    }
}

// Readouts: the value text and its colour, compared with the same text drawn on its own.
struct ReadoutCase { float inLinear; const char* text; juce::uint32 colour; bool glow; };
void PrintTo (const ReadoutCase& c, std::ostream* os) { *os << "level " << c.inLinear << " reading " << c.text; }

class InputReadout : public PaintedEditor, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P (InputReadout, ShowsLevelTextInItsRangeColourAndGlowsFromMinus18dB)
{
    const auto c = GetParam();
    setMeters (0.0f, c.inLinear, 0.0f);
    const auto image = paint();
    const juce::Rectangle<int> tileValueArea (814, 366, 64, 16);
    const auto valueArea = tileValueArea.reduced (2, 0); // inside the tile's outline

    juce::Image reference (juce::Image::ARGB, 1060, 750, true);
    {
        juce::Graphics g (reference);
        g.fillAll (juce::Colour (0xff050b18));
        g.setColour (juce::Colour (c.colour));
        g.setFont (AppFonts::bold (11.5f));
        g.drawText (c.text, tileValueArea.toFloat(), juce::Justification::centred, true);
    }

    const auto ink = [] (juce::Colour px) { return channelDistance (px, juce::Colour (0xff050b18)) > 40; };
    const auto painted = inkColumns (image, valueArea, ink), expected = inkColumns (reference, valueArea, ink);
    ASSERT_FALSE (expected.isEmpty());
    EXPECT_NEAR (painted.getStart(), expected.getStart(), 1) << c.text;
    EXPECT_NEAR (painted.getEnd(), expected.getEnd(), 1) << c.text;
    EXPECT_GT (countPixels (image, valueArea, near (juce::Colour (c.colour), 24)), 4) << c.text;

    // From -18 dB up, a faint copy under the text thickens its edges.
    const auto inkSum = [&] (const juce::Image& im)
    {
        double sum = 0;
        for (int y = valueArea.getY(); y < valueArea.getBottom(); ++y)
            for (int x = valueArea.getX(); x < valueArea.getRight(); ++x)
                sum += juce::jmax (0, channelDistance (im.getPixelAt (x, y), juce::Colour (0xff050b18)) - 8);
        return sum;
    };
    const auto thickening = inkSum (image) / inkSum (reference);
    EXPECT_EQ (thickening > 1.04, c.glow) << c.text << ": ink ratio " << thickening;
}

INSTANTIATE_TEST_SUITE_P (LevelsAndColours, InputReadout, ::testing::Values (
    ReadoutCase { 0.0f, "-inf", 0xff1e3a5f, false },
    ReadoutCase { 0.00001f, "-inf", 0xff1e3a5f, false },
    ReadoutCase { 0.0032f, "-inf", 0xff1e3a5f, false },     // -49.9 dB
    ReadoutCase { 0.125f, "-18.1 dB", 0xff0ea5e9, false },  // -18.06 dB: just below the glow
    ReadoutCase { 0.13f, "-17.7 dB", 0xff0ea5e9, true },
    ReadoutCase { 0.5f, "-6.0 dB", 0xff0ea5e9, true },      // -6.02 dB is below -6
    ReadoutCase { 0.7f, "-3.1 dB", 0xff38bdf8, true },
    ReadoutCase { 1.0f, "0.0 dB", 0xffa5f3fc, true },
    ReadoutCase { 2.0f, "+6.0 dB", 0xffa5f3fc, true }));

TEST_F (PaintedEditor, GainReductionReadoutTurnsGoldWhileReducing)
{
    const juce::Rectangle<int> valueArea (890, 366, 64, 16), labelArea (890, 355, 64, 10);

    setMeters (0.05f, 0.0f, 0.0f);
    auto image = paint();
    EXPECT_EQ (countPixels (image, valueArea, isGold), 0);
    EXPECT_GT (countPixels (image, valueArea, near (juce::Colour (0xff1e3a5f), 24)), 4);
    EXPECT_GT (countPixels (image, labelArea, isGold), 4); // the GR label is always gold

    setMeters (6.0f, 0.0f, 0.0f);
    image = paint();
    EXPECT_GT (countPixels (image, valueArea, isGold), 10);
}

TEST_F (PaintedEditor, MeteringRepaintStaysInsideMeterArea)
{
    // The timer repaints only meterArea; painting clipped to it must still show the live values.
    setMeters (6.0f, 1.0f, 1.0f);
    juce::Image image (juce::Image::ARGB, 1060, 750, true);
    {
        juce::Graphics g (image);
        g.reduceClipRegion (editor.meterArea);
        editor.paint (g);
    }
    EXPECT_EQ (editor.meterArea, juce::Rectangle<int> (805, 324, 235, 412));
    EXPECT_NEAR ((float) levelBarTop (image, inMeterColumn), 431.9f, 1.0f);
    EXPECT_NEAR ((float) grBarBottom (image), 474.5f, 1.0f);
    EXPECT_EQ (image.getPixelAt (500, 500).getAlpha(), 0);
}
