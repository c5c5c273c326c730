// When the chart's timer tick repaints: whenever anything its live layer shows changed, and not
// when a change lies below what the picture can show.
#include <gtest/gtest.h>

#include "RepaintProbe.h"
#include "editor/controls/chart/SpectrumVisualizer.h"
#include "processor/SpectrumFifo.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
struct SettledChart
{
    // The editor's chart, 1020 x 240, ticked on silence until nothing moves any more.
    SettledChart()
    {
        chart.setBounds (0, 0, 1020, 240);
        for (int i = 0; i < 8; ++i)
            tick();
        probe.takeCount();
    }

    // One timer tick that finds a whole silent block waiting, so that the chart looks again.
    int tick()
    {
        juce::AudioBuffer<float> silence (1, SpectrumVisualizer::fftSize);
        silence.clear();
        input.pushBlock (silence, SpectrumVisualizer::fftSize);
        chart.updateFromFifos();
        return probe.takeCount();
    }

    SpectrumFifo input, output, delta;
    SpectrumVisualizer chart { &input, &output, &delta };
    RepaintProbe probe { chart };
};

struct Change
{
    std::string what;
    std::function<void (SpectrumVisualizer&)> apply;
};

void fill (std::vector<float>& spectrum, float db) { std::fill (spectrum.begin(), spectrum.end(), db); }
} // namespace

// Each input the live layer reads, changed alone on a settled chart, repaints it on the next tick.
TEST (ChartRepaint, EveryInputTheLiveLayerReadsRepaintsWhenItChanges)
{
    const Change changes[] {
        { "dry spectrum", [] (SpectrumVisualizer& c) { fill (c.smoothInputDb, -30.0f); } },
        { "output spectrum", [] (SpectrumVisualizer& c) { fill (c.smoothOutputDb, -30.0f); } },
        { "bar level", [] (SpectrumVisualizer& c) { c.barLevel[10] = 6.0f; } },
        { "bar peak", [] (SpectrumVisualizer& c) { c.barPeak[10] = 6.0f; } },
        { "low band limit", [] (SpectrumVisualizer& c) { c.bandLowHz = 200.0f; } },
        { "high band limit", [] (SpectrumVisualizer& c) { c.bandHighHz = 5000.0f; } },
        { "theme", [] (SpectrumVisualizer& c) { c.styleValue = 2.0f; } },
        { "colouration active", [] (SpectrumVisualizer& c) { c.harmonicsActive = false; } },
        { "drive", [] (SpectrumVisualizer& c) { c.colorDriveValue = 40.0f; } },
        { "impact", [] (SpectrumVisualizer& c) { c.colorImpactValue = 50.0f; } },
        { "trace tolerance", [] (SpectrumVisualizer& c) { c.traceTolerancePx = 0.5f; } },
        { "size", [] (SpectrumVisualizer& c) { c.setSize (900, 240); } },
    };

    for (const auto& change : changes)
    {
        SettledChart s;
        ASSERT_EQ (s.tick(), 0) << change.what << ": a settled chart repaints nothing";
        change.apply (s.chart);
        s.probe.takeCount(); // a size change asks for its own repaint
        EXPECT_GT (s.tick(), 0) << change.what;
    }
}

// Changes the picture cannot show: levels that stay below the plot's floor, a style value that
// keeps the circuit's theme.
TEST (ChartRepaint, AChangeBelowWhatThePictureShowsDoesNotRepaint)
{
    const Change changes[] {
        { "dry spectrum still below the floor", [] (SpectrumVisualizer& c) { fill (c.smoothInputDb, -90.0f); } },
        { "output spectrum still below the floor", [] (SpectrumVisualizer& c) { fill (c.smoothOutputDb, -80.0f); } },
        { "style within the same theme", [] (SpectrumVisualizer& c) { c.styleValue = 0.4f; } },
    };

    for (const auto& change : changes)
    {
        SettledChart s;
        change.apply (s.chart);
        EXPECT_EQ (s.tick(), 0) << change.what;
    }
}

// The change check is taken from every field of what the live layer reads: changing any one
// (including the spectra's columns, which the sample rate moves) changes the fingerprint, and a
// level change finer than the fingerprint's steps does not.
TEST (ChartRepaint, EveryFieldOfTheLiveInputsMovesTheFingerprint)
{
    SpectrumFifo input, output, delta;
    SpectrumVisualizer chart { &input, &output, &delta };
    chart.setBounds (0, 0, 1020, 240);
    for (size_t k = 0; k < chart.smoothInputDb.size(); ++k)
    {
        chart.smoothInputDb[k] = -60.0f + 20.0f * std::sin ((float) k * 0.05f);
        chart.smoothOutputDb[k] = chart.smoothInputDb[k] + 0.25f;
    }

    SpectrumVisualizer::LiveInputs base;
    chart.gatherLiveInputs (base);
    std::vector<juce::int64> before, after;
    SpectrumVisualizer::fingerprint (base, before);

    using In = SpectrumVisualizer::LiveInputs;
    const std::pair<const char*, std::function<void (In&)>> changes[] {
        { "enabled", [] (In& in) { in.enabled = false; } },
        { "theme", [] (In& in) { in.theme = 1; } },
        { "harmonicsActive", [] (In& in) { in.harmonicsActive = false; } },
        { "colorDrive", [] (In& in) { in.colorDrive += 1.0f; } },
        { "colorImpact", [] (In& in) { in.colorImpact += 1.0f; } },
        { "bandLowHz", [] (In& in) { in.bandLowHz += 1.0f; } },
        { "bandHighHz", [] (In& in) { in.bandHighHz -= 1.0f; } },
        { "plot", [] (In& in) { in.plot = in.plot.withHeight (100.0f); } },
        { "traceTolerancePx", [] (In& in) { in.traceTolerancePx = 0.25f; } },
        { "barLevel", [] (In& in) { in.barLevel[3] = 2.0f; } },
        { "barPeak", [] (In& in) { in.barPeak[29] = 2.0f; } },
        { "inputColumns", [] (In& in) { in.inputColumns[500] += 0.1f; } },
        { "outputColumns", [] (In& in) { in.outputColumns[0] += 0.1f; } },
    };

    for (const auto& [what, apply] : changes)
    {
        auto changed = base;
        apply (changed);
        SpectrumVisualizer::fingerprint (changed, after);
        EXPECT_NE (before, after) << what;
    }

    chart.setSampleRate (96000.0);
    SpectrumVisualizer::LiveInputs atOtherRate;
    chart.gatherLiveInputs (atOtherRate);
    SpectrumVisualizer::fingerprint (atOtherRate, after);
    EXPECT_NE (before, after) << "the sample rate moves the spectra's columns";

    // A column on one of the fingerprint's steps (70 dB / 65536 each) moved by a tenth of a step
    // shows nowhere.
    constexpr float stepDb = 70.0f / 65536.0f;
    auto onStep = base;
    onStep.inputColumns[500] = -64.0f + 30000.0f * stepDb;
    SpectrumVisualizer::fingerprint (onStep, before);
    auto finer = onStep;
    finer.inputColumns[500] += 0.1f * stepDb;
    SpectrumVisualizer::fingerprint (finer, after);
    EXPECT_EQ (before, after);
}
