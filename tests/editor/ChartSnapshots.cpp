// Snapshots of the spectrum chart at the size the editor gives it (1020 x 240).
#include "MouseEvents.h"
#include "Snapshots.h"

#include "editor/controls/chart/SpectrumVisualizer.h"
#include "processor/SpectrumFifo.h"

#include <cmath>

namespace
{
// Draws the spectrum chart in known states for the eye to compare. Each cell gets a fresh Chart,
// which is set up through its fields or mouse handlers, fed a repeatable signal if the cell needs
// one, and painted. The captioned images are then joined into one sheet per topic. The table at
// the end pairs each sheet function with its snapshot name.
constexpr double sampleRate = 48000.0;

struct Chart
{
    Chart()
    {
        chart.setBounds (0, 0, 1020, 240);
        chart.setSampleRate (sampleRate);
    }

    // The chart is built from pointers to these three, so they must stay declared above it:
    // members are constructed in order and destroyed in reverse.
    SpectrumFifo input, output, delta;
    SpectrumVisualizer chart { &input, &output, &delta };
};

// A programme-like test signal: a bass note, a mid tone and a little air over soft noise. The output
// is the input turned down 4 dB, plus the second and third harmonics of the tones, which are also
// the colouration's contribution.
void analyseKnownSignal (Chart& c, int blocks)
{
    // Each block is one whole FFT frame long, and one chart update follows each block.
    constexpr int n = SpectrumVisualizer::fftSize;
    // The fixed seed gives the same noise on each call, so snapshots can be compared between runs.
    juce::Random random (7);
    juce::AudioBuffer<float> in (1, n), out (1, n), colour (1, n);
    const double tones[][2] { { 110.0, 0.30 }, { 1000.0, 0.15 }, { 5000.0, 0.03 } };
    // Time in seconds, not an angle. It runs on across the blocks, so the tones have no jump at a
    // block boundary.
    double phase = 0.0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < n; ++i, phase += 1.0 / sampleRate)
        {
            // The noise lies within +/-0.003. It goes into x only, so h holds harmonics and
            // nothing else.
            float x = 0.003f * (random.nextFloat() * 2.0f - 1.0f), h = 0.0f;
            for (const auto& t : tones)
            {
                const auto w = juce::MathConstants<double>::twoPi * t[0] * phase;
                x += (float) (t[1] * std::sin (w));
                // Second harmonic at 8 % and third at 5 % of each tone: 1 kHz at 0.15 adds 0.012
                // at 2 kHz and 0.0075 at 3 kHz. The highest product, 15 kHz, stays below the 24
                // kHz Nyquist limit.
                h += (float) (t[1] * (0.08 * std::sin (2.0 * w) + 0.05 * std::sin (3.0 * w)));
            }
            in.setSample (0, i, x);
            // 0.63 is about -4 dB. The harmonics are added after that gain, so they match the
            // colour signal exactly.
            out.setSample (0, i, 0.63f * x + h);
            colour.setSample (0, i, h);
        }

        c.input.pushBlock (in, n);
        c.output.pushBlock (out, n);
        c.delta.pushBlock (colour, n);
        c.chart.updateFromFifos();
    }
}

juce::Image signalSheet()
{
    std::vector<std::pair<juce::String, juce::Image>> cells;
    {
        Chart c;
        c.chart.bandLowHz = 120.0f;
        c.chart.bandHighHz = 6000.0f;
        analyseKnownSignal (c, 12);
        cells.emplace_back ("FET, 110 Hz + 1 kHz + 5 kHz with 2nd/3rd harmonics at 48 kHz, band 120 Hz - 6 kHz", snapshots::paint (c.chart));
    }
    {
        Chart c;
        c.chart.styleValue = 2.0f;
        c.chart.colorDriveValue = 80.0f;
        c.chart.colorImpactValue = 200.0f;
        analyseKnownSignal (c, 12);
        cells.emplace_back ("TUBE, drive 80 %, impact 200 %, full spectrum", snapshots::paint (c.chart));
    }
    {
        Chart c;
        c.chart.styleValue = 1.0f;
        // The delta FIFO is still fed the harmonics; only this flag tells the chart that
        // colouration is off.
        c.chart.harmonicsActive = false;
        analyseKnownSignal (c, 12);
        cells.emplace_back ("OPTO, colour off: no overlay, bars fallen, grey badge", snapshots::paint (c.chart));
    }
    return snapshots::sheet (cells, 1);
}

juce::Image offSheet()
{
    std::vector<std::pair<juce::String, juce::Image>> cells;
    Chart c;
    c.chart.bandLowHz = 120.0f;
    c.chart.bandHighHz = 6000.0f;
    analyseKnownSignal (c, 6);
    // Switched off after the six blocks, so the chart already holds analysed spectra when it is
    // painted.
    c.chart.setChartEnabled (false);
    cells.emplace_back ("chart switched off (band 120 Hz - 6 kHz)", snapshots::paint (c.chart));
    return snapshots::sheet (cells, 1);
}

juce::Image handlesSheet()
{
    std::vector<std::pair<juce::String, juce::Image>> cells;
    {
        Chart c;
        cells.emplace_back ("handles at the open limits 20 Hz / 20 kHz", snapshots::paint (c.chart));
    }
    {
        Chart c;
        c.chart.bandLowHz = 120.0f;
        c.chart.bandHighHz = 6000.0f;
        // Written straight into the bars with no tick afterwards, so paint sees just these values.
        c.chart.barPeak[9] = 4.0f;
        c.chart.barPeak[10] = 4.0f;
        c.chart.barPeak[11] = 2.0f;
        c.chart.barLevel[10] = 3.0f;
        cells.emplace_back ("handles at 120 Hz / 6 kHz; held peaks 4, 4, 2 on bands 9-11", snapshots::paint (c.chart));
    }
    {
        // Hovering only changes the cursor; a drag moves the marker and its box.
        Chart c;
        c.chart.styleValue = 1.0f;
        c.chart.bandLowHz = 120.0f;
        c.chart.bandHighHz = 6000.0f;
        // Taken before the drag, while the marker still stands at 6 kHz. The press lands 4 px
        // beside it.
        const auto from = c.chart.frequencyToX (6000.0f);
        c.chart.mouseMove (mouseEventAt (c.chart, from + 4.0f, 150.0f));
        c.chart.mouseDown (mouseEventAt (c.chart, from + 4.0f, 150.0f));
        c.chart.mouseDrag (mouseEventAt (c.chart, c.chart.frequencyToX (2480.0f), 150.0f, juce::ModifierKeys::leftButtonModifier, true));
        cells.emplace_back ("high handle dragged from 6 kHz to 2.5 kHz (OPTO)", snapshots::paint (c.chart));
    }
    {
        Chart c;
        c.chart.bandLowHz = 120.0f;
        c.chart.bandHighHz = 6000.0f;
        c.chart.mouseDown (mouseEventAt (c.chart, c.chart.frequencyToX (6000.0f), 150.0f));
        // x = 10 is far left of the low handle at 120 Hz, so the high handle should stop at 130
        // Hz.
        c.chart.mouseDrag (mouseEventAt (c.chart, 10.0f, 150.0f, juce::ModifierKeys::leftButtonModifier, true));
        cells.emplace_back ("high handle dragged onto the low one: stops 10 Hz above it", snapshots::paint (c.chart));
    }
    return snapshots::sheet (cells, 1);
}
} // namespace

SnapshotTable chartSnapshots()
{
    return { { "chart_signal", signalSheet }, { "chart_off", offSheet }, { "chart_handles", handlesSheet } };
}
