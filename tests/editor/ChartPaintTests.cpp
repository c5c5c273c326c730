// The chart's drawing: its frequency axis, its texts, and what lands on which pixels.
#include <gtest/gtest.h>

#include "editor/QuorvaneAudioProcessorEditor.h"
#include "editor/controls/chart/SpectrumVisualizer.h"
#include "PixelDifference.h"
#include "helpers/CommaDecimalLocale.h"
#include "processor/SpectrumFifo.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>

namespace
{
    // The chart the editor shows is 1020 x 240: its plot is (36, 66, 948, 156).
    constexpr int chartWidth = 1020, chartHeight = 240;
    constexpr float plotBottom = 222.0f;

    struct Chart
    {
        Chart() { chart.setBounds (0, 0, chartWidth, chartHeight); }

        SpectrumFifo input, output, delta;
        SpectrumVisualizer chart { &input, &output, &delta };
    };

    juce::Image render (SpectrumVisualizer& chart)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, chart.getWidth()), juce::jmax (1, chart.getHeight()), true);
        juce::Graphics g (image);
        chart.paint (g);
        return image;
    }

    int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    bool anyPixelIn (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
    {
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    return true;
        return false;
    }

    bool isCyan (juce::Colour c) { return c.getGreen() > 150 && c.getBlue() > 150 && c.getRed() < 90; }
    bool isOrange (juce::Colour c) { return c.getRed() > 170 && c.getGreen() > 60 && c.getGreen() < 160 && c.getBlue() < 110; }

    bool near (juce::Colour c, juce::uint32 argb, int tolerance)
    {
        const juce::Colour e (argb);
        return std::abs (c.getRed() - e.getRed()) <= tolerance && std::abs (c.getGreen() - e.getGreen()) <= tolerance
               && std::abs (c.getBlue() - e.getBlue()) <= tolerance;
    }

    // The column of a row where a colour test scores highest, searched across the plot.
    int strongestColumn (const juce::Image& image, int row, const std::function<int (juce::Colour)>& score)
    {
        int best = -1, bestScore = std::numeric_limits<int>::min();
        for (int x = 36; x <= 984; ++x)
            if (const auto s = score (image.getPixelAt (x, row)); s > bestScore)
                bestScore = s, best = x;
        return best;
    }

    float levelToY (float db) { return plotBottom - juce::jlimit (0.0f, 1.0f, (db + 64.0f) / 70.0f) * 156.0f; }

    void fill (std::vector<float>& spectrum, float db) { std::fill (spectrum.begin(), spectrum.end(), db); }
}

// --- Frequency axis: the handles and the drawing agree on where a frequency sits ------------------

TEST (ChartGeometry, ThePlotLeavesRoomForHeaderScalesAndLabels)
{
    struct Case { int w, h; juce::Rectangle<float> plot; };
    const Case cases[] {
        { 1020, 240, { 36.0f, 66.0f, 948.0f, 156.0f } },
        { 72, 84, { 36.0f, 66.0f, 0.0f, 0.0f } },
        { 50, 40, { 36.0f, 66.0f, 0.0f, 0.0f } },
        { 100, 100, { 36.0f, 66.0f, 28.0f, 16.0f } },
    };

    SpectrumFifo a, b, c;
    SpectrumVisualizer chart (&a, &b, &c);
    for (const auto& k : cases)
    {
        chart.setSize (k.w, k.h);
        EXPECT_EQ (chart.getPlotArea(), k.plot) << k.w << " x " << k.h;
    }
}

TEST (ChartGeometry, FrequenciesMapOntoALogarithmicAxisFromTwentyHertzToTwentyKilohertz)
{
    Chart c;
    struct Case { float hz, x; };
    const Case cases[] {
        { 20.0f, 36.0f }, { 200.0f, 352.0f }, { 2000.0f, 668.0f }, { 20000.0f, 984.0f },
        { 632.455532f, 510.0f },                      // the axis' geometric middle
        { 10.0f, 36.0f }, { 0.0f, 36.0f }, { -50.0f, 36.0f }, { 30000.0f, 984.0f },
        { std::numeric_limits<float>::quiet_NaN(), 36.0f },
    };

    for (const auto& k : cases)
        EXPECT_NEAR (c.chart.frequencyToX (k.hz), k.x, 0.01f) << k.hz << " Hz";
}

TEST (ChartGeometry, PointerPositionsMapBackToFrequenciesAndStopAtTheRangeEnds)
{
    Chart c;
    struct Case { float x, hz; };
    const Case cases[] {
        { 36.0f, 20.0f }, { 352.0f, 200.0f }, { 668.0f, 2000.0f }, { 984.0f, 20000.0f },
        { 0.0f, 20.0f }, { -40.0f, 20.0f }, { 1019.0f, 20000.0f }, { 5000.0f, 20000.0f },
    };

    for (const auto& k : cases)
        EXPECT_NEAR (c.chart.xToFrequency (k.x), k.hz, k.hz * 1.0e-4f) << "x " << k.x;

    for (auto hz : { 20.0f, 31.5f, 120.0f, 999.0f, 6000.0f, 19999.0f })
        EXPECT_NEAR (c.chart.xToFrequency (c.chart.frequencyToX (hz)), hz, hz * 1.0e-4f) << hz << " Hz";
}

TEST (ChartGeometry, FrequencyTextsReadLikeTheBandBoxes)
{
    struct Case { float hz; const char* text; };
    const Case cases[] {
        { 20.0f, "20Hz" }, { 22.5f, "23Hz" }, { 180.6f, "181Hz" }, { 120.0f, "120Hz" }, { 999.4f, "999Hz" },
        { 1000.0f, "1.0k" }, { 2480.0f, "2.5k" }, { 6000.0f, "6.0k" },
        { 10000.0f, "10k" }, { 12500.0f, "12.5k" }, { 19800.0f, "19.8k" }, { 20000.0f, "20k" },
    };

    for (const auto& k : cases)
        EXPECT_EQ (SpectrumVisualizer::formatChartFrequency (k.hz), juce::String (k.text)) << k.hz;
}

TEST (ChartGeometry, FrequencyTextsKeepTheirPointUnderACommaDecimalLocale)
{
    // A host running in German or French: the C library now writes 2.5 as "2,5".
    CommaDecimalLocale comma;
    ASSERT_TRUE (comma.isActive()) << "could not switch to a comma-decimal locale";

    struct Case { float hz; const char* chart; const char* bandButton; };
    const Case cases[] {
        { 120.0f, "120Hz", "120 Hz" }, { 2480.0f, "2.5k", "2.5 kHz" }, { 6000.0f, "6.0k", "6.0 kHz" },
        { 12500.0f, "12.5k", "12.5 kHz" }, { 19799.0f, "19.799k", "19.799 kHz" },
    };

    for (const auto& k : cases)
    {
        EXPECT_EQ (SpectrumVisualizer::formatChartFrequency (k.hz), juce::String (k.chart)) << k.hz;
        EXPECT_EQ (QuorvaneAudioProcessorEditor::formatFrequency (k.hz), juce::String (k.bandButton)) << k.hz;
    }
}

TEST (ChartGeometry, OnlyLimitsAwayFromTheRangeEndsSplitTheBand)
{
    struct Case { float low, high; bool split; };
    const Case cases[] {
        { 20.0f, 20000.0f, false }, { 22.0f, 19800.0f, false }, { 22.5f, 20000.0f, true },
        { 20.0f, 19799.0f, true }, { 120.0f, 6000.0f, true },
    };

    Chart c;
    for (const auto& k : cases)
    {
        c.chart.bandLowHz = k.low;
        c.chart.bandHighHz = k.high;
        EXPECT_EQ (c.chart.isBandSplit(), k.split) << k.low << " - " << k.high;
    }
}

// --- Spectrum traces ------------------------------------------------------------------------------

TEST (ChartSpectrumPath, LevelsSpanMinus64AtTheBottomToPlus6AtTheTop)
{
    Chart c;
    const auto plot = c.chart.getPlotArea();
    struct Case { float db, y; };
    const Case cases[] { { -100.0f, 222.0f }, { -64.0f, 222.0f }, { -29.0f, 144.0f }, { 6.0f, 66.0f }, { 20.0f, 66.0f } };

    for (const auto& k : cases)
    {
        fill (c.chart.smoothInputDb, k.db);
        const auto bounds = c.chart.buildSpectrumPath (c.chart.smoothInputDb, plot).getBounds();
        EXPECT_NEAR (bounds.getY(), k.y, 0.01f) << k.db << " dB";
        EXPECT_NEAR (bounds.getHeight(), 0.0f, 0.01f);
        EXPECT_NEAR (bounds.getX(), 36.0f, 0.01f);
        EXPECT_NEAR (bounds.getRight(), 36.0f + 947.0f, 0.01f) << "one point per pixel column";
    }
}

TEST (ChartSpectrumPath, APlotNarrowerThanThreeColumnsTracesNothing)
{
    Chart c;
    EXPECT_TRUE (c.chart.buildSpectrumPath (c.chart.smoothInputDb, { 36.0f, 66.0f, 2.9f, 156.0f }).isEmpty());
    EXPECT_FALSE (c.chart.buildSpectrumPath (c.chart.smoothInputDb, { 36.0f, 66.0f, 3.0f, 156.0f }).isEmpty());
}

class ChartSpectrumAtHostRate : public ::testing::TestWithParam<double> {};

// The trace reads bins at the rate the audio runs at, so a peak is drawn at its real frequency.
TEST_P (ChartSpectrumAtHostRate, ABinIsDrawnAtItsFrequency)
{
    Chart c;
    c.chart.setSampleRate (GetParam());
    constexpr int bin = 46;
    fill (c.chart.smoothInputDb, -64.0f);
    c.chart.smoothInputDb[bin] = 6.0f;

    const auto path = c.chart.buildSpectrumPath (c.chart.smoothInputDb, c.chart.getPlotArea());
    juce::Point<float> top { 0.0f, 1.0e9f };
    for (juce::Path::Iterator it (path); it.next();)
        if (it.y1 < top.y)
            top = { it.x1, it.y1 };

    const auto expectedX = c.chart.frequencyToX ((float) bin * c.chart.getBinWidthHz());
    EXPECT_NEAR (top.x, expectedX, 1.0f) << "at " << GetParam() << " Hz";
}

INSTANTIATE_TEST_SUITE_P (CommonHostRates, ChartSpectrumAtHostRate, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (ChartSpectrumPath, AtLowHostRatesTheTopOfTheAxisHoldsTheLastBin)
{
    Chart c;
    c.chart.setSampleRate (22050.0);
    fill (c.chart.smoothInputDb, -64.0f);
    c.chart.smoothInputDb[1022] = -29.0f;
    c.chart.smoothInputDb[1023] = -29.0f;

    // Above 11 kHz there are no bins: the trace stays at the last one instead of extrapolating.
    const auto path = c.chart.buildSpectrumPath (c.chart.smoothInputDb, c.chart.getPlotArea());
    const auto bounds = path.getBounds();
    EXPECT_GE (bounds.getY(), 144.0f - 0.01f);
    EXPECT_LE (bounds.getBottom(), 222.0f + 0.01f);
}

// --- COLOR overlay --------------------------------------------------------------------------------

TEST (ChartColorOverlay, CoversColumnsWhereTheOutputReachesTheInputAboveMinus60)
{
    struct Case { float inputDb, outputDb; bool covered; const char* why; };
    const Case cases[] {
        { -30.0f, -20.0f, true, "output above input" },
        { -30.0f, -30.4f, true, "0.4 dB below still counts" },
        { -30.0f, -30.6f, false, "0.6 dB below does not" },
        { -70.0f, -61.0f, false, "output below -60 dBFS never starts a run" },
    };

    Chart c;
    for (const auto& k : cases)
    {
        fill (c.chart.smoothInputDb, k.inputDb);
        fill (c.chart.smoothOutputDb, k.outputDb);
        const auto overlay = c.chart.buildColorOverlayPath (c.chart.getPlotArea());
        EXPECT_EQ (! overlay.isEmpty(), k.covered) << k.why;

        if (k.covered)
        {
            const auto bounds = overlay.getBounds();
            EXPECT_NEAR (bounds.getY(), levelToY (juce::jmax (k.inputDb, k.outputDb)), 0.01f) << k.why;
            EXPECT_NEAR (bounds.getBottom(), levelToY (juce::jmin (k.inputDb, k.outputDb)), 0.01f) << k.why;
            EXPECT_NEAR (bounds.getWidth(), 947.0f, 0.01f) << k.why;
        }
    }
}

TEST (ChartColorOverlay, ARunEndsAtTheFirstUncoveredColumn)
{
    Chart c;
    fill (c.chart.smoothInputDb, -30.0f);
    fill (c.chart.smoothOutputDb, -40.0f);
    // Bins up to about 1 kHz are covered, the rest not.
    std::fill (c.chart.smoothOutputDb.begin(), c.chart.smoothOutputDb.begin() + 47, -10.0f);

    const auto bounds = c.chart.buildColorOverlayPath (c.chart.getPlotArea()).getBounds();
    EXPECT_NEAR (bounds.getX(), 36.0f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), c.chart.frequencyToX (46.5f * c.chart.getBinWidthHz()), 2.0f);
}

// --- Pixels ---------------------------------------------------------------------------------------

TEST (ChartPainting, BandMarkersStandOnTheirFrequenciesInCyanAndOrange)
{
    Chart c;
    c.chart.bandLowHz = 120.0f;
    c.chart.bandHighHz = 6000.0f;
    const auto image = render (c.chart);

    const auto xL = c.chart.frequencyToX (120.0f), xH = c.chart.frequencyToX (6000.0f);
    for (int row : { 70, 150, 218 })
    {
        const auto cyanColumn = strongestColumn (image, row, [] (juce::Colour p) { return p.getBlue() + p.getGreen() - 2 * p.getRed(); });
        const auto orangeColumn = strongestColumn (image, row, [] (juce::Colour p) { return 2 * p.getRed() - p.getGreen() - 2 * p.getBlue(); });
        EXPECT_NEAR ((float) cyanColumn + 0.5f, xL, 1.0f) << "row " << row;
        EXPECT_NEAR ((float) orangeColumn + 0.5f, xH, 1.0f) << "row " << row;
        EXPECT_TRUE (isCyan (image.getPixelAt (cyanColumn, row)));
        EXPECT_TRUE (isOrange (image.getPixelAt (orangeColumn, row)));
    }

    // The boxes above the plot carry the frequencies, framed in the handle's colour.
    EXPECT_TRUE (anyPixelIn (image, { (int) xL - 31, 52, 62, 2 }, isCyan));
    EXPECT_TRUE (anyPixelIn (image, { (int) xH - 31, 52, 62, 2 }, isOrange));
}

TEST (ChartPainting, OpenLimitsSitOnThePlotEdgesWithTheLowBoxOverhangingTheScale)
{
    Chart c;
    const auto image = render (c.chart);

    EXPECT_TRUE (isCyan (image.getPixelAt (36, 150)));
    EXPECT_TRUE (isOrange (image.getPixelAt (983, 150)));
    // The low box reaches 31 px left of the plot, over the level scale.
    EXPECT_TRUE (anyPixelIn (image, { 5, 52, 4, 13 }, isCyan));
}

TEST (ChartPainting, TheRangeOutsideTheBandIsShaded)
{
    struct Case { float low, high; int x; bool shaded; const char* why; };
    // Pairs of limits that light the probed pixel's bar slot alike, so only the shading differs.
    const Case cases[] {
        { 22.0f, 20000.0f, 40, false, "a low limit within 2 Hz of 20 Hz counts as open" },
        { 22.5f, 20000.0f, 40, true, "22.5 Hz shades the low side" },
        { 20.0f, 20000.0f, 980, false, "high limit open" },
        { 20.0f, 19000.0f, 980, true, "19 kHz shades the high side" },
    };

    Chart c;
    for (const auto& k : cases)
    {
        c.chart.bandLowHz = 20.0f;
        c.chart.bandHighHz = 20000.0f;
        const auto open = render (c.chart).getPixelAt (k.x, 150);

        c.chart.bandLowHz = k.low;
        c.chart.bandHighHz = k.high;
        const auto probed = render (c.chart).getPixelAt (k.x, 150);

        // The shade is a dark veil over the already dark body: the probe must show exactly that veil.
        if (k.shaded)
            EXPECT_TRUE (probed != open && near (probed, open.overlaidWith (juce::Colour (0x6504070d)).getARGB(), 1)) << k.why;
        else
            EXPECT_EQ (probed, open) << k.why;
    }
}

TEST (ChartPainting, DryAndOutputSpectraAreDrawnAtTheirLevelsInTheirOwnColours)
{
    Chart c;
    const int x = 500, y = (int) levelToY (-29.0f);

    fill (c.chart.smoothOutputDb, -29.0f);
    auto image = render (c.chart);
    EXPECT_TRUE (isOrange (image.getPixelAt (x, y)) || image.getPixelAt (x, y).getRed() > 200) << "output line";
    EXPECT_LT (brightness (image.getPixelAt (x, y - 10)), 120) << "nothing above the line";
    EXPECT_GT (image.getPixelAt (x, y + 20).getRed(), image.getPixelAt (x, y - 10).getRed()) << "orange fill below the line";

    fill (c.chart.smoothOutputDb, -100.0f);
    fill (c.chart.smoothInputDb, -29.0f);
    image = render (c.chart);
    const auto dry = image.getPixelAt (x, y);
    EXPECT_GT (brightness (dry), 200) << "dry line";
    EXPECT_GE (dry.getBlue(), dry.getRed()) << "the dry line is blue-grey, not orange";
}

TEST (ChartPainting, TheColorOverlayNeedsActiveHarmonicsAndDriveAboveHalfAPercent)
{
    Chart c;
    fill (c.chart.smoothInputDb, -40.0f);
    fill (c.chart.smoothOutputDb, -10.0f);
    const int x = 300, y = (int) levelToY (-25.0f);   // between the two traces

    c.chart.harmonicsActive = false;
    const auto without = render (c.chart).getPixelAt (x, y);

    struct Case { bool active; float drive; bool drawn; };
    const Case cases[] { { true, 50.0f, true }, { true, 0.6f, true }, { true, 0.5f, false }, { false, 50.0f, false } };
    for (const auto& k : cases)
    {
        c.chart.harmonicsActive = k.active;
        c.chart.colorDriveValue = k.drive;
        const auto with = render (c.chart).getPixelAt (x, y);
        // FET overlay: cyan over the orange output fill.
        EXPECT_EQ (with.getBlue() > without.getBlue() + 10, k.drawn) << "active " << k.active << ", drive " << k.drive;
    }
}

TEST (ChartPainting, BarsRiseFromTheBottomAndSubPixelBarsAreLeftOut)
{
    Chart c;
    constexpr int band = 16;   // 1 kHz
    const int x = (int) c.chart.frequencyToX (1000.0f);
    const auto empty = render (c.chart);

    c.chart.barLevel[band] = 12.0f;
    auto image = render (c.chart);
    EXPECT_GT (image.getPixelAt (x, 100).getGreen(), empty.getPixelAt (x, 100).getGreen() + 20) << "full bar, upper half";
    EXPECT_TRUE (isCyan (image.getPixelAt (x, 66))) << "cap line at the top";

    // 0.0692 of 12 is 0.9 px: not drawn; 0.5 is 6.5 px: drawn.
    c.chart.barLevel[band] = 0.0692f;
    EXPECT_EQ (render (c.chart).getPixelAt (x, 221), empty.getPixelAt (x, 221));
    c.chart.barLevel[band] = 0.5f;
    EXPECT_NE (render (c.chart).getPixelAt (x, 219), empty.getPixelAt (x, 219));
}

TEST (ChartPainting, HeldPeaksDrawALineAndLocalMaximaALabel)
{
    Chart c;
    auto labelArea = [&] (int band)
    {
        const auto fc = SpectrumVisualizer::isoCenters[(size_t) band];
        const auto xa = c.chart.frequencyToX (fc / SpectrumVisualizer::bandEdgeFactor) + 1.2f;
        const auto xb = c.chart.frequencyToX (fc * SpectrumVisualizer::bandEdgeFactor) - 1.2f;
        const auto yP = plotBottom - c.chart.barPeak[band] / 12.0f * 156.0f;
        return juce::Rectangle<int> ((int) xa, (int) (yP - 11.0f), juce::jmax (1, (int) (xb - xa)), 9);
    };
    auto labelled = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        return anyPixelIn (image, area, [] (juce::Colour p) { return p.getGreen() > 100 && p.getBlue() > 100; });
    };

    // Bands 9 and 10 hold 4 (equal neighbours both get a label), band 11 holds 2 below its neighbour.
    c.chart.barPeak[9] = 4.0f;
    c.chart.barPeak[10] = 4.0f;
    c.chart.barPeak[11] = 2.0f;
    auto image = render (c.chart);
    EXPECT_TRUE (labelled (image, labelArea (9)));
    EXPECT_TRUE (labelled (image, labelArea (10)));
    EXPECT_FALSE (labelled (image, labelArea (11)));

    const int x11 = (int) c.chart.frequencyToX (SpectrumVisualizer::isoCenters[11]);
    EXPECT_GT (brightness (image.getPixelAt (x11, 196)), 300) << "band 11 still draws its peak line";

    // At band 0, a held peak of 1.4 gets no label, 1.5 does.
    c.chart.barPeak[0] = 1.4f;
    EXPECT_FALSE (labelled (render (c.chart), labelArea (0)));
    c.chart.barPeak[0] = 1.5f;
    EXPECT_TRUE (labelled (render (c.chart), labelArea (0)));
}

TEST (ChartPainting, TheCircuitStylePicksTheAccentColour)
{
    struct Case { float style; juce::uint32 accent; };
    const Case cases[] {
        { 0.0f, 0xff00e5ff }, { 0.5f, 0xff00e5ff }, { 0.51f, 0xffffab00 },
        { 1.5f, 0xffffab00 }, { 1.51f, 0xffff3d00 }, { 2.0f, 0xffff3d00 },
    };

    Chart c;
    for (const auto& k : cases)
    {
        c.chart.styleValue = k.style;
        // The +HARM legend swatch is drawn in the accent.
        EXPECT_TRUE (near (render (c.chart).getPixelAt (91, 44), k.accent, 2)) << "style " << k.style;
    }
}

TEST (ChartPainting, TheHeaderNamesTheBandSplit)
{
    struct Case { float low, high; bool split; };
    const Case cases[] { { 20.0f, 20000.0f, false }, { 22.0f, 19800.0f, false }, { 22.5f, 20000.0f, true }, { 120.0f, 6000.0f, true } };

    Chart c;
    const juce::Rectangle<int> bandText (244, 19, 120, 18);
    for (const auto& k : cases)
    {
        c.chart.bandLowHz = k.low;
        c.chart.bandHighHz = k.high;
        const auto image = render (c.chart);
        EXPECT_EQ (anyPixelIn (image, bandText, [] (juce::Colour p) { return near (p, 0xff00f5d4, 40); }), k.split);
        EXPECT_EQ (anyPixelIn (image, bandText, [] (juce::Colour p) { return near (p, 0xff60738c, 20); }), ! k.split);
    }
}

TEST (ChartPainting, ASwitchedOffChartShowsItsPanelInsteadOfTheAnalysis)
{
    Chart c;
    c.chart.bandLowHz = 120.0f;
    c.chart.bandHighHz = 6000.0f;
    c.chart.barPeak[16] = 6.0f;
    const auto on = render (c.chart);
    c.chart.setChartEnabled (false);
    c.chart.barPeak[16] = 6.0f;   // drawn only when on, whatever the fields hold
    c.chart.barLevel[16] = 12.0f;
    const auto off = render (c.chart);

    const int xL = (int) c.chart.frequencyToX (120.0f);
    const int x1k = (int) c.chart.frequencyToX (1000.0f);
    const juce::Rectangle<int> minus12Label (2, 99, 30, 14);
    auto lit = [] (juce::Colour p) { return brightness (p) > 200; };

    // On: markers, bars' peaks and level labels; off: none of them.
    EXPECT_TRUE (isCyan (on.getPixelAt (xL, 100)));
    EXPECT_FALSE (isCyan (off.getPixelAt (xL, 100)));
    EXPECT_GT (brightness (on.getPixelAt (x1k, 144)), 300);
    EXPECT_LT (brightness (off.getPixelAt (x1k, 90)), 60);
    EXPECT_TRUE (anyPixelIn (on, minus12Label, lit));
    EXPECT_FALSE (anyPixelIn (off, minus12Label, lit));
    EXPECT_FALSE (anyPixelIn (off, { xL - 31, 52, 62, 13 }, isCyan)) << "no band boxes";

    // The panel is centred on the plot at (345, 113), 330 x 62, with its status dot and texts.
    EXPECT_TRUE (near (off.getPixelAt (367, 144), 0xff485a73, 3)) << "status dot";
    EXPECT_TRUE (anyPixelIn (off, { 383, 127, 260, 16 }, [] (juce::Colour p) { return near (p, 0xff90a2b8, 30); }))
        << "CHART DISPLAY DISABLED";
    EXPECT_TRUE (anyPixelIn (off, { 383, 145, 260, 14 }, [] (juce::Colour p) { return brightness (p) > 150; }))
        << "the paused note";

    // The header stays, dimmed: caption grey instead of cyan, legend swatch faded.
    const juce::Rectangle<int> caption (10, 24, 160, 13);
    EXPECT_TRUE (anyPixelIn (on, caption, [] (juce::Colour p) { return near (p, 0xff00d2ff, 30); }));
    EXPECT_FALSE (anyPixelIn (off, caption, [] (juce::Colour p) { return near (p, 0xff00d2ff, 60); }));
    EXPECT_TRUE (anyPixelIn (off, caption, [] (juce::Colour p) { return near (p, 0xff576785, 20); }));
    EXPECT_TRUE (near (on.getPixelAt (91, 44), 0xff00e5ff, 2));
    EXPECT_LT (brightness (off.getPixelAt (91, 44)), brightness (on.getPixelAt (91, 44)) / 2);
    EXPECT_TRUE (anyPixelIn (off, { 244, 19, 120, 18 }, [] (juce::Colour p) { return near (p, 0xff00f5d4, 40); }))
        << "the band text is still shown";
}

TEST (ChartPainting, ADegenerateSizeDrawsWithoutFault)
{
    SpectrumFifo a, b, c;
    SpectrumVisualizer chart (&a, &b, &c);
    chart.bandLowHz = 120.0f;
    chart.bandHighHz = 6000.0f;
    chart.barLevel[5] = 12.0f;
    chart.barPeak[5] = 12.0f;

    for (auto enabled : { true, false })
    {
        chart.setChartEnabled (enabled);
        for (auto [w, h] : { std::pair { 1, 1 }, { 40, 30 }, { 72, 84 }, { 74, 87 }, { 200, 60 } })
        {
            chart.setSize (w, h);
            const auto image = render (chart);
            EXPECT_TRUE (image.isValid()) << w << " x " << h;
        }
    }
}

// --- The live layer drawn another way: the old picture, within a stated bound -------------------

namespace
{
    struct SpectrumCase
    {
        const char* what;
        double rate;
        float scale;
        std::function<float (int bin, juce::Random&)> level;
        bool steepEverywhere = false; // the traces are steep edges from one column to the next
        juce::Point<int> inWindow {};  // where the chart sits in its window
    };

    float pinkNoise (int k, juce::Random& r) { return -20.0f - 10.0f * std::log10 ((float) k + 1.0f) + 6.0f * r.nextFloat(); }

    const SpectrumCase spectrumCases[] {
        { "pink noise", 48000.0, 1.0f, pinkNoise },
        { "pink noise at 96 kHz", 96000.0, 1.0f, pinkNoise },
        { "white noise over the whole range", 44100.0, 1.0f, [] (int, juce::Random& r) { return -70.0f + 80.0f * r.nextFloat(); }, true },
        { "alternating bins, the steepest trace", 44100.0, 1.0f, [] (int k, juce::Random&) { return k % 2 == 0 ? 6.0f : -64.0f; }, true },
        { "a few tones over the floor", 44100.0, 1.0f, [] (int k, juce::Random&) { return k % 37 == 5 ? -6.0f : -100.0f; } },
        { "a smooth slope", 44100.0, 1.0f, [] (int k, juce::Random&) { return -10.0f - 0.05f * (float) k; } },
        { "silence", 44100.0, 1.0f, [] (int, juce::Random&) { return -100.0f; } },
        { "pink noise at scale 2", 48000.0, 2.0f, pinkNoise },
        { "pink noise at scale 1.5", 48000.0, 1.5f, pinkNoise },
        // The editor's place: the plot on whole device pixels, the chart around it not.
        { "pink noise at scale 1.25, the chart part-way into a device pixel", 48000.0, 1.25f, pinkNoise, false, { 20, 74 } },
    };

    // A chart showing the case's spectrum as input, the output a few dB around it (so the colour
    // overlay comes and goes), bars and held peaks of every height, and the band split.
    void show (Chart& c, const SpectrumCase& s)
    {
        c.chart.setSampleRate (s.rate);
        juce::Random random (42);
        for (int k = 0; k < SpectrumVisualizer::numBins; ++k)
        {
            c.chart.smoothInputDb[(size_t) k] = s.level (k, random);
            c.chart.smoothOutputDb[(size_t) k] = c.chart.smoothInputDb[(size_t) k] - 3.0f + 6.0f * random.nextFloat();
        }
        for (int i = 0; i < SpectrumVisualizer::numBands; ++i)
            c.chart.barLevel[i] = c.chart.barPeak[i] = (float) (i % 7) * 2.0f;
        c.chart.bandLowHz = 120.0f;
        c.chart.bandHighHz = 6000.0f;
    }

    juce::Image paintAtScale (SpectrumVisualizer& chart, const SpectrumCase& s)
    {
        const auto scale = s.scale;
        if (s.inWindow.isOrigin())
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (chartWidth * scale), juce::roundToInt (chartHeight * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            chart.paint (g);
            return image;
        }

        // Painted by its window, as a peer paints it, and cut to the device pixels it reaches.
        juce::Component window;
        window.setBounds (0, 0, s.inWindow.x + chartWidth, s.inWindow.y + chartHeight);
        window.addAndMakeVisible (chart);
        chart.setTopLeftPosition (s.inWindow);

        const auto area = (chart.getBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, area.getRight(), area.getBottom(), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            window.paintEntireComponent (g, true);
        }
        window.removeChildComponent (&chart);
        chart.setTopLeftPosition (0, 0);
        return image.getClippedImage (area).createCopy();
    }

}

// Without a canvas the plot is painted on a picture of the chart's own, kept between frames: a
// frame must not depend on what that picture held before.
TEST (ChartLiveLayer, PlotPictureGivesTheSamePixelsWhateverItHeldBefore)
{
    for (size_t i = 0; i < std::size (spectrumCases); ++i)
    {
        const auto& s = spectrumCases[i];
        Chart fresh;
        show (fresh, s);
        const auto expected = paintAtScale (fresh.chart, s);

        Chart reused;
        show (reused, spectrumCases[(i + 3) % std::size (spectrumCases)]);
        reused.chart.setSampleRate (s.rate);
        paintAtScale (reused.chart, s);
        show (reused, s);
        const auto d = PixelDifference::between (expected, paintAtScale (reused.chart, s));
        EXPECT_EQ (d.worst, 0) << s.what;
    }
}

// Leaving out the columns that lie on a line with their neighbours moves the trace by at most
// 0.005 px; where the remaining segments join, the strokes' outlines differ a little. Bound: no
// channel of any pixel differs by more than 32 levels, and at most 1 % of the chart's pixels
// differ at all (measured: at most 25 levels on at most 0.66 %).
TEST (ChartSpectrumPath, FewerPointsPaintWithin32LevelsOfAPointPerColumnOnAtMostOnePercentOfPixels)
{
    for (const auto& s : spectrumCases)
    {
        Chart c;
        show (c, s);
        c.chart.liveLayerAsSpans = false;

        const auto defaultTolerance = c.chart.traceTolerancePx;
        c.chart.traceTolerancePx = 0.0f;
        const auto everyColumn = paintAtScale (c.chart, s);
        c.chart.traceTolerancePx = defaultTolerance;
        const auto d = PixelDifference::between (everyColumn, paintAtScale (c.chart, s));

        EXPECT_LE (d.worst, 32) << s.what;
        EXPECT_LE (d.share, 0.01) << s.what;
        std::cout << s.what << ": largest difference " << d.worst << " levels, " << 100.0 * d.share << " % of pixels differ\n";
    }
}

// The live layer drawn as spans against the framework's drawing of the same shapes. The shapes
// are the same; their edges are sampled differently (quarter-pixel columns against the
// framework's sub-rows), so edge pixels move by a few levels, most along the traces' strokes,
// and the traces' joins and bars' corners by more. Bound: no channel of any pixel differs by
// more than 128 levels, at most 0.5 % of the chart's pixels by more than 32, and at most 2 % by
// more than 2 (25 % for white noise and alternating bins, whose traces are steep edges from one
// column to the next across the whole plot).
TEST (ChartLiveLayer, SpanDrawingPaintsWithinTheStatedBoundOfTheFrameworks)
{
    for (const auto& s : spectrumCases)
    {
        Chart c;
        show (c, s);

        c.chart.liveLayerAsSpans = false;
        const auto framework = paintAtScale (c.chart, s);
        c.chart.liveLayerAsSpans = true;
        const auto spans = paintAtScale (c.chart, s);
        const auto d = PixelDifference::between (framework, spans);

        if (auto* dir = std::getenv ("QUORVANE_DUMP_LIVE_LAYER"))
        {
            const auto base = juce::File (dir).getChildFile (juce::String (s.what).replaceCharacter (' ', '_'));
            for (auto [image, suffix] : { std::pair { framework, "-framework.png" }, { spans, "-spans.png" } })
            {
                juce::FileOutputStream out (base.getFullPathName() + suffix);
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }

        EXPECT_LE (d.worst, 128) << s.what;
        EXPECT_LE (d.beyond32, 0.005) << s.what;
        EXPECT_LE (d.beyond2, s.steepEverywhere ? 0.25 : 0.02) << s.what;
        std::cout << s.what << ": largest difference " << d.worst << " levels, " << 100.0 * d.beyond2 << " % of pixels by more than 2, "
                  << 100.0 * d.beyond32 << " % by more than 32\n";
    }
}
