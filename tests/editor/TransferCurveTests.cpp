/*
 * Checks a compression curve display at three levels: the static level formula, the stored
 * settings with their readout and repaints, and the painted pixels. Painting tests render the
 * component into a transparent image and look up pixels through a mapping that repeats the
 * component's plot margins, so a change of layout there has to be made here too. Parameterised
 * tables hold the boundary cases for knee shape, change tolerance and smallest size.
 */
#include <gtest/gtest.h>

#include "RepaintProbe.h"
#include "editor/controls/CompressionCurveComponent.h"

namespace
{
    // The editor gives the curve 216 x 118 px: plot (22, 17, 184, 87).
    constexpr int curveWidth = 216, curveHeight = 118;

    juce::Image render (CompressionCurveComponent& c, int w = curveWidth, int h = curveHeight)
    {
        // The bounds must be set before painting, since the plot is laid out from them. The image
        // starts fully transparent, which is what lets isBlank detect that nothing was drawn.
        c.setBounds (0, 0, w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    juce::Point<int> pixelFor (float inputDb, float outputDb, int w = curveWidth, int h = curveHeight)
    {
        // The margins are 22 left, 10 right, 17 above and 14 below. Both axes run from -60 to 0 dB
        // and y is flipped: input -15 with output -15.28125 gives x = 22 + 0.75 * 184 = 160 and y
        // = 104 - 64.8, cut to 39.
        const auto pw = (float) w - 32.0f, ph = (float) h - 31.0f;
        const auto unit = [] (float db) { return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f); };
        return { (int) (22.0f + unit (inputDb) * pw), (int) (17.0f + ph - unit (outputDb) * ph) };
    }

    // Separates the bright stroke from dim or tinted lines; the alpha test comes first because a
    // faint white pixel also has full brightness.
    bool isNearlyWhite (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.85f && c.getSaturation() < 0.15f; }

    bool isBlank (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
}

// Inside a soft knee the expected output is input + (1 / ratio - 1) * (input - threshold + knee /
// 2)² / (2 * knee). For -15 dB at threshold -15, ratio 4 and knee 3 that is -15 - 0.75 * 2.25 / 6
// = -15.28125. Above the knee it is threshold + (input - threshold) / ratio, and both forms give
// -14.625 at -13.5, so the curve has no jump.
struct CurvePoint { float threshold, ratio, knee, input, expectedOutput; };

class TransferCurvePoints : public ::testing::TestWithParam<CurvePoint> {};

TEST_P (TransferCurvePoints, CurvePassesThroughTheExpectedLevels)
{
    const auto p = GetParam();
    EXPECT_NEAR (CompressionCurveComponent::curveOutputDb (p.input, p.threshold, p.ratio, p.knee), p.expectedOutput, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (SoftAndHardKnee, TransferCurvePoints, ::testing::Values (
    // soft knee, the defaults: unity below -16.5, full ratio above -13.5, bending in between
    CurvePoint { -15.0f, 4.0f, 3.0f, -60.0f, -60.0f },
    CurvePoint { -15.0f, 4.0f, 3.0f, -16.5f, -16.5f },
    CurvePoint { -15.0f, 4.0f, 3.0f, -15.0f, -15.28125f },
    CurvePoint { -15.0f, 4.0f, 3.0f, -14.0f, -14.78125f },
    CurvePoint { -15.0f, 4.0f, 3.0f, -13.5f, -14.625f },
    CurvePoint { -15.0f, 4.0f, 3.0f, 0.0f, -11.25f },
    // wide soft knee at the top of the range
    CurvePoint { 0.0f, 4.0f, 3.0f, -1.0f, -1.0f - 0.75f * 0.25f / 6.0f },
    // hard knee: a sharp corner at the threshold
    CurvePoint { -20.0f, 2.0f, 0.0f, -30.0f, -30.0f },
    CurvePoint { -20.0f, 2.0f, 0.0f, -20.0f, -20.0f },
    CurvePoint { -20.0f, 2.0f, 0.0f, -10.0f, -15.0f },
    CurvePoint { -20.0f, 2.0f, 0.001f, -20.0f, -20.0f },   // 0.001 dB still counts as hard
    CurvePoint { -20.0f, 20.0f, 0.0f, 0.0f, -19.0f },
    // ratio below 1 and a negative knee act as 1:1 and hard
    CurvePoint { -20.0f, 0.5f, -2.0f, -5.0f, -5.0f }));

TEST (TransferCurve, StartsWithTheDefaultSettingAndLetsClicksThrough)
{
    CompressionCurveComponent c;
    EXPECT_EQ (c.getThresholdDb(), -15.0f);
    EXPECT_EQ (c.getRatio(), 4.0f);
    EXPECT_EQ (c.getKneeDb(), 3.0f);
    EXPECT_EQ (c.getReadoutText(), "4.0:1 | 3.0 dB");

    // Both start as true, so a false afterwards must have been written by the call.
    bool self = true, children = true;
    c.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

// stored tells whether the update differs enough from the defaults -15, 4 and 3 to be taken over.
struct ParameterUpdate { float threshold, ratio, knee; bool stored; };

class TransferCurveUpdates : public ::testing::TestWithParam<ParameterUpdate> {};

TEST_P (TransferCurveUpdates, TinyKnobMovementsCostNoRedraw)
{
    const auto p = GetParam();
    CompressionCurveComponent c;
    // Attached after construction, so that only repaints from setCurveParameters are counted.
    RepaintProbe probe (c);

    c.setCurveParameters (p.threshold, p.ratio, p.knee);

    EXPECT_EQ (probe.takeCount(), p.stored ? 1 : 0);
    // An ignored update must leave the old threshold exactly as it was, not move it slightly.
    EXPECT_EQ (c.getThresholdDb(), p.stored ? p.threshold : -15.0f);
}

// The cases bracket the tolerances: 0.04 dB is ignored and 0.06 dB is stored for threshold and
// knee, while for the ratio 0.01 is ignored and 0.03 stored. One value over its limit is enough.
INSTANTIATE_TEST_SUITE_P (Thresholds, TransferCurveUpdates, ::testing::Values (
    ParameterUpdate { -15.0f, 4.0f, 3.0f, false },
    ParameterUpdate { -15.04f, 4.01f, 3.04f, false },
    ParameterUpdate { -15.06f, 4.0f, 3.0f, true },
    ParameterUpdate { -15.0f, 4.03f, 3.0f, true },
    ParameterUpdate { -15.0f, 4.0f, 2.94f, true }));

TEST (TransferCurve, OutOfRangeSettingsAreStoredAsUnityAndHardKnee)
{
    CompressionCurveComponent c;
    c.setCurveParameters (-20.0f, 0.5f, -2.0f);
    EXPECT_EQ (c.getThresholdDb(), -20.0f);
    EXPECT_EQ (c.getRatio(), 1.0f);
    EXPECT_EQ (c.getKneeDb(), 0.0f);
    EXPECT_EQ (c.getReadoutText(), "1.0:1 | 0.0 dB");
}

TEST (TransferCurve, ReadoutRoundsHalvesUp)
{
    CompressionCurveComponent c;
    // 2.25 is exact in binary, so this is a true half; rounding to even would show 2.2.
    c.setCurveParameters (-15.0f, 2.25f, 12.0f);
    EXPECT_EQ (c.getReadoutText(), "2.3:1 | 12.0 dB");
    c.setCurveParameters (-15.0f, 20.0f, 0.04f + 0.2f);
    EXPECT_EQ (c.getReadoutText(), "20.0:1 | 0.2 dB");
}

// The painted curve must run through the computed levels: the white stroke covers them, while the
// unity line above a compressed input stays dim.
TEST (TransferCurvePainting, TheCurveIsDrawnWhereTheLevelsSayAtASoftKnee)
{
    CompressionCurveComponent c;
    const auto image = render (c);

    const auto dot = pixelFor (-15.0f, -15.28125f);
    EXPECT_TRUE (isNearlyWhite (image.getPixelAt (dot.x, dot.y))) << "threshold dot";

    for (float input : { -50.0f, -30.0f, -10.0f, -3.0f })
    {
        const auto p = pixelFor (input, CompressionCurveComponent::curveOutputDb (input, -15.0f, 4.0f, 3.0f));
        EXPECT_TRUE (isNearlyWhite (image.getPixelAt (p.x, p.y))) << "input " << input;
    }

    // At -3 dB the curve lies at -12 dB, row 34, and the unity line at row 21, far enough apart
    // for the stroke not to cover both.
    const auto unity = pixelFor (-3.0f, -3.0f);
    EXPECT_FALSE (isNearlyWhite (image.getPixelAt (unity.x, unity.y)));
}

TEST (TransferCurvePainting, AHardKneePutsTheDotOnTheCorner)
{
    CompressionCurveComponent c;
    c.setCurveParameters (-30.0f, 4.0f, 0.0f);
    const auto image = render (c);

    const auto corner = pixelFor (-30.0f, -30.0f);
    EXPECT_TRUE (isNearlyWhite (image.getPixelAt (corner.x, corner.y)));

    // 24 dB over the threshold at 4:1 leaves 6 dB, hence -30 + 6 = -24.
    const auto compressed = pixelFor (-6.0f, -24.0f);
    EXPECT_TRUE (isNearlyWhite (image.getPixelAt (compressed.x, compressed.y)));
    const auto unity = pixelFor (-6.0f, -6.0f);
    EXPECT_FALSE (isNearlyWhite (image.getPixelAt (unity.x, unity.y)));
}

struct PaintSize { int w, h; bool draws; };

class TransferCurveSizes : public ::testing::TestWithParam<PaintSize> {};

TEST_P (TransferCurveSizes, TooSmallAComponentDrawsNothing)
{
    const auto p = GetParam();
    CompressionCurveComponent c;
    EXPECT_EQ (! isBlank (render (c, p.w, p.h)), p.draws) << p.w << " x " << p.h;
}

// With margins of 32 and 31, 43 x 42 leaves a plot of 11 x 11, which is drawn. Taking one pixel
// off either side leaves 10 there, and nothing is drawn.
INSTANTIATE_TEST_SUITE_P (Smallest, TransferCurveSizes, ::testing::Values (
    PaintSize { 43, 42, true }, PaintSize { 42, 42, false }, PaintSize { 43, 41, false }, PaintSize { 39, 100, false }));
