/*
 * Turns blocks of samples from three queues into smoothed dB spectra and harmonic bar levels, and
 * paints them on a log-frequency chart with two draggable band limits. updateFromFifos drives the
 * analysis: it smooths the spectra, moves the bars, takes a snapshot of the live inputs and asks
 * for a repaint where the picture changed. paint takes the snapshot afresh and lays the live bars,
 * spectra and markers over a static layer kept between frames. The live painters are templates,
 * drawn either by juce::Graphics or by SpanGraphics, and read the snapshot instead of the members.
 * Dragging a limit changes it, repaints and reports it through a callback.
 */
#include "SpectrumVisualizer.h"

#include "editor/controls/AppFonts.h"
#include "editor/controls/OpaqueImage.h"
#include "editor/controls/chart/ChartStyle.h"
#include "editor/controls/chart/SpanGraphics.h"
#include "processor/SpectrumFifo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

// One centre per bar, in ascending order: the index is the band number everywhere, and paintBars
// compares neighbours by it. Fewer entries than numBands would still compile and leave the
// remaining centres at 0 Hz, which xAt places on the left edge.
const std::array<float, SpectrumVisualizer::numBands> SpectrumVisualizer::isoCenters {
    25.0f, 31.5f, 40.0f, 50.0f, 63.0f, 80.0f, 100.0f, 125.0f, 160.0f, 200.0f,
    250.0f, 315.0f, 400.0f, 500.0f, 630.0f, 800.0f, 1000.0f, 1250.0f, 1600.0f, 2000.0f,
    2500.0f, 3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f
};

namespace
{
// Text and 1-px line positions are whole pixels, truncated towards zero.
float truncated (float v) noexcept { return (float) (int) v; }

// Placed on the same 70 dB span as the traces: 0 lies 64/70 of the way up the plot, and -60 lies
// 4/70 above its bottom.
constexpr int dbfsGridLevels[] { 0, -12, -24, -36, -48, -60 };
// Read against barMax, the divisor the bars use too, so a tick and a bar of equal value meet at
// the same height. A value above barMax would land above the plot.
constexpr int harmonicScaleLevels[] { 12, 9, 6, 3, 0 };

struct FrequencyLabel { float hz; const char* text; };
// The grid turns these into positions with its own logarithm and no limits, so a frequency outside
// the axis's three decades would be drawn beside the plot.
constexpr FrequencyLabel frequencyGridLabels[] {
    { 20.0f, "20" }, { 50.0f, "50" }, { 100.0f, "100" }, { 250.0f, "250" }, { 500.0f, "500" },
    { 1000.0f, "1k" }, { 2000.0f, "2k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" }, { 20000.0f, "20k" }
};

// Levels from -64 dBFS at the plot's bottom to +6 dBFS at its top.
constexpr float levelFloorDb = -64.0f;
// Top minus floor: -64 + 70 = +6. The grid and levelToUnit both divide by it, which is what keeps
// the traces aligned with the grid lines.
constexpr float levelSpanDb = 70.0f;

// A level's height as a fraction of the plot's, held to the plot.
float levelToUnit (float db) noexcept { return juce::jlimit (0.0f, 1.0f, (db - levelFloorDb) / levelSpanDb); }

// The colour overlay covers a column where the output reaches the input (within 0.5 dB) above -60 dBFS.
bool overlayCovers (float inputDb, float outputDb) noexcept { return outputDb > inputDb - 0.5f && outputDb > -60.0f; }

// The spectra's three shapes, drawn by the framework's graphics or as spans.
void fillBelowTrace (juce::Graphics& g, const juce::Path& trace, float left, float right, float bottom)
{
    // Closed on a copy, because the caller strokes the same trace afterwards and the outline must
    // not follow the plot's bottom. The trace ends at column n - 1, so on a plot 500 wide the edge
    // drops from left + 499 to the corner at left + 500.
    juce::Path area (trace);
    area.lineTo (right, bottom);
    area.lineTo (left, bottom);
    area.closeSubPath();
    g.fillPath (area);
}

// The left and bottom go unused, since the span version closes the area at the plot's bottom
// itself. The matching signature lets paintSpectra be written once for both kinds of graphics.
void fillBelowTrace (SpanGraphics& g, const SpanGraphics::Trace& trace, float, float right, float) { g.fillBelowTrace (trace, right); }

void strokeTrace (juce::Graphics& g, const juce::Path& trace, float width) { g.strokePath (trace, juce::PathStrokeType (width)); }
void strokeTrace (SpanGraphics& g, const SpanGraphics::Trace& trace, float width) { g.strokeTrace (trace, width); }

// A plot under three columns wide, or levels that are too short, give a trace without points in
// either form. paintSpectra then skips the fill and the strokes together.
bool isEmpty (const juce::Path& trace) { return trace.isEmpty(); }
bool isEmpty (const SpanGraphics::Trace& trace) { return trace.points.empty(); }
} // namespace

// A queue may be null: the loops over the three skip it, and its spectrum is simply not fed. The
// queues are held as plain pointers and read on later ticks, so they must stay alive for as long
// as updateFromFifos or setChartEnabled can run.
SpectrumVisualizer::SpectrumVisualizer (SpectrumFifo* inputQueue, SpectrumFifo* outputQueue,
                                        SpectrumFifo* colorDeltaQueue)
    : inputFifo (inputQueue),
      outputFifo (outputQueue),
      colorDeltaFifo (colorDeltaQueue),
      smoothInputDb ((size_t) numBins, floorDb),
      smoothOutputDb ((size_t) numBins, floorDb),
      smoothDeltaDb ((size_t) numBins, floorDb)
{
    // Hann, scaled so the entries sum to the block length: with the 1/1024 scaling of the bins a
    // full-scale sine centred on a bin reads 0 dB.
    double sum = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        // Dividing by fftSize - 1 makes the window symmetric: the first and the last entry both
        // come out as zero.
        const auto phase = juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1);
        window[(size_t) i] = 0.5f - 0.5f * std::cos (phase);
        sum += window[(size_t) i];
    }

    // The unscaled entries sum to (fftSize - 1) / 2, so this factor is slightly above 2. Summing
    // in double keeps rounding from building up over the block.
    const auto scale = (float) ((double) fftSize / sum);
    for (auto& w : window)
        w *= scale;
}

SpectrumVisualizer::~SpectrumVisualizer() = default;

void SpectrumVisualizer::setSampleRate (double newSampleRateHz)
{
    // Written as a negation so that NaN is turned away along with zero and negative rates. A bad
    // rate leaves the previous one in force and cannot reach binWidthHz, by which columnBins and
    // updateHarmonicsBars divide.
    if (! (newSampleRateHz > 0.0) || ! std::isfinite (newSampleRateHz))
        return;

    sampleRateHz = newSampleRateHz;
    // columnBins compares this width with the one its table was built for, so a new rate renews
    // the table at the next use without any other notice.
    binWidthHz = (float) (newSampleRateHz / (double) fftSize);
}

// Works in place: the block occupies the first fftSize entries, and the other half is room the
// transform needs. The samples are overwritten, so a buffer holds nothing reusable afterwards.
// Levels rise at once and fall gradually.
void SpectrumVisualizer::analyseBlock (std::array<float, fftSize * 2>& buffer,
                                       std::vector<float>& smoothedDb) noexcept
{
    // A block of exact zeros reads the floor in every bin, as its transform would give: a
    // silent input costs no transforms.
    const auto* const samples = buffer.data();
    if (std::all_of (samples, samples + fftSize, [] (float x) { return x == 0.0f; }))
    {
        // The same step as for a real block with every bin at the floor. A level below the floor
        // is lifted to it at once, and one above it sinks by 18% of the distance.
        for (auto& s : smoothedDb)
            s = floorDb > s ? floorDb : 0.82f * s + 0.18f * floorDb;
        return;
    }

    juce::FloatVectorOperations::multiply (buffer.data(), window.data(), fftSize);
    // With true the transform leaves out the negative frequencies, so nothing beyond the bins up
    // to half the sample rate may be read from the result.
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);

    for (int k = 0; k < numBins; ++k)
    {
        const auto x = buffer[(size_t) k] * 0.0009765625f;
        // "x > 0" is also false for NaN, so a corrupted block reads as the floor.
        const auto v = x > 0.0f ? juce::jmax (20.0f * std::log10 (x), floorDb) : floorDb;

        auto& s = smoothedDb[(size_t) k];
        // A louder level is taken over directly, a quieter one is approached by 18% of the gap per
        // block. Falling from -20 towards -60 dB gives 0.82 * -20 + 0.18 * -60 = -27.2, then about
        // -33.1.
        s = v > s ? v : 0.82f * s + 0.18f * v;
    }
}

void SpectrumVisualizer::updateFromFifos()
{
    // A fading tail reaches numbers too small to be normal floats, on which every operation is
    // many times dearer. Read as zeros they cost nothing and change nothing shown: they lie some
    // 600 dB below the chart's floor. The caller's own mode is restored on the way out.
    juce::ScopedNoDenormals noDenormals;

    // The index q ties together a queue, its spectrum and its buffer in fftData, so both arrays
    // must keep the same order.
    SpectrumFifo* const queues[] { inputFifo, outputFifo, colorDeltaFifo };
    std::vector<float>* const spectra[] { &smoothInputDb, &smoothOutputDb, &smoothDeltaDb };

    bool consumed = false;

    for (size_t q = 0; q < 3; ++q)
    {
        // A missing queue must be skipped before the pull below, which goes through the pointer.
        if (queues[q] == nullptr)
            continue;

        auto& buffer = fftData[q];

        // A backlog is drained block by block within this one tick.
        while (queues[q]->pullBlock (buffer.data(), fftSize))
        {
            analyseBlock (buffer, *spectra[q]);
            consumed = true;
        }
    }

    // Without a whole new block nothing moves, not even the fall of bars and peaks. A source has
    // to keep sending silence for the chart to settle; if it stops sending, the picture stands
    // still.
    if (! consumed)
        return;

    // Runs once per tick however many blocks were drained, whereas the spectra are smoothed once
    // per block. The bars' rise, hold and fall are therefore counted in ticks that brought audio.
    updateHarmonicsBars();

    // Only the plot moves with the audio, and only when what it shows changed: a silent input
    // settles into the same picture, which is not painted again. The rest shows inputs the timer
    // sets without a repaint (theme, impact, colouration state): it is repainted too whenever they
    // changed since the last whole repaint asked for here.
    gatherLiveInputs (liveInputs);
    // Compares the picture in visible steps instead of raw levels, so the last tiny moves of a
    // fading spectrum do not cause repaints.
    fingerprint (liveInputs, newPlotFingerprint);
    const bool plotChanged = newPlotFingerprint != plotFingerprint;
    // Swapped instead of copied: the older vector becomes the buffer for the next tick and both
    // keep their storage.
    std::swap (plotFingerprint, newPlotFingerprint);

    const auto key = staticLayerKey();
    // A changed key outranks the plot's own change, because the whole repaint covers the plot as
    // well.
    if (! (key == keyAtLastWholeRepaint))
    {
        keyAtLastWholeRepaint = key;
        repaint();
    }
    else if (plotChanged)
    {
        // The same rounding as the clip in paintLayers, so what the live layer can touch is what
        // gets repainted.
        repaint (getPlotArea().toNearestInt());
    }
}

// Maps each pixel column to a pair of bins and a weight, worked out once per column count and bin
// width. This const method rewrites a shared cache, so two threads must not call it at once, and
// the reference it returns changes meaning when another count is asked for.
const SpectrumVisualizer::ColumnBins& SpectrumVisualizer::columnBins (int numColumns) const
{
    auto& c = columnBinsCache;
    // Exact comparison of floats is enough here, as the kept width is a copy of the member and not
    // a recomputed value.
    if (c.numColumns == numColumns && c.binWidthHz == binWidthHz)
        return c;

    c.numColumns = numColumns;
    c.binWidthHz = binWidthHz;
    c.bin.resize ((size_t) juce::jmax (0, numColumns));
    c.fraction.resize ((size_t) juce::jmax (0, numColumns));

    for (int column = 0; column < numColumns; ++column)
    {
        // The first column reads minHz and the last 1000 times that, with equal ratios between. Of
        // 501 columns, column 250 has t = 0.5 and reads about 31.6 times minHz. A single column
        // would divide by zero, so it reads minHz.
        const auto t = numColumns > 1 ? (float) column / (float) (numColumns - 1) : 0.0f;
        const auto hz = minHz * std::pow (1000.0f, t);

        // Bins are read at the rate the audio really runs at. At low rates 20 kHz lies beyond the
        // last bin: the level is held there instead of being extrapolated.
        const auto bin = juce::jlimit (0.0f, (float) (numBins - 1), hz / binWidthHz);
        // Held one short of the last bin because levelAtColumn also reads k + 1. At the very last
        // bin k is numBins - 2 and the fraction 1, which gives that bin's level alone; a position
        // of 10.25 gives k = 10 and 0.25.
        const auto k = juce::jlimit (0, numBins - 2, (int) bin);
        c.bin[(size_t) column] = k;
        c.fraction[(size_t) column] = bin - (float) k;
    }

    return c;
}

// Fills a caller's vector, so the snapshot's columns reuse their storage from frame to frame.
void SpectrumVisualizer::columnLevels (const std::vector<float>& spectrum, int numColumns, std::vector<float>& out) const
{
    // The result is emptied instead of zero-filled, since zeros would read as 0 dBFS. traceColumns
    // and overlayRuns then find fewer levels than columns and draw nothing.
    if (numColumns <= 0 || spectrum.size() < (size_t) numBins)
    {
        out.clear();
        return;
    }

    out.resize ((size_t) numColumns);
    for (int i = 0; i < numColumns; ++i)
        out[(size_t) i] = levelAtColumn (spectrum, i, numColumns);
}

// Repaint decision and painting both read this snapshot, so they agree on what counts as a change.
// Whatever a live painter comes to need has to be added here; read from a member instead, it could
// change without the plot being repainted.
void SpectrumVisualizer::gatherLiveInputs (LiveInputs& in) const
{
    in.enabled = chartEnabled;
    in.theme = ChartStyle::themeIndexFor (styleValue);
    in.harmonicsActive = harmonicsActive;
    in.colorDrive = colorDriveValue;
    in.colorImpact = colorImpactValue;
    in.bandLowHz = bandLowHz;
    in.bandHighHz = bandHighHz;
    in.plot = getPlotArea();
    in.traceTolerancePx = traceTolerancePx;
    std::copy (std::begin (barLevel), std::end (barLevel), in.barLevel.begin());
    std::copy (std::begin (barPeak), std::end (barPeak), in.barPeak.begin());

    // The same truncation as in traceColumns and overlayRuns, which refuse lists shorter than
    // their own column count.
    const auto n = (int) in.plot.getWidth();
    columnLevels (smoothInputDb, n, in.inputColumns);
    columnLevels (smoothOutputDb, n, in.outputColumns);
}

// Turns the snapshot into a list of integers that is equal when the picture would look the same.
// The order of the entries is free, but it must be identical on each call because the lists are
// compared entry by entry.
void SpectrumVisualizer::fingerprint (const LiveInputs& in, std::vector<juce::int64>& out)
{
    // Every field is named here: one added to LiveInputs and left out does not compile.
    const auto& [enabled, theme, harmonics, drive, impact, lowHz, highHz, plot, tolerance,
                 levels, peaks, inputColumns, outputColumns] = in;

    out.clear();

    // Levels as fractions of the plot's height, in steps of 1/65536.
    const auto step = [] (float unit) { return (juce::int64) std::llround (unit * 65536.0f); };
    // Takes the exact bit pattern, so a NaN equals itself and does not force a repaint on each
    // tick. Zero and minus zero count as different, which costs at most one needless repaint.
    const auto bits = [] (float v) { juce::int64 b = 0; std::memcpy (&b, &v, sizeof (v)); return b; };

    out.push_back (enabled ? 1 : 0);
    out.push_back (theme);
    out.push_back (harmonics ? 1 : 0);
    for (auto v : { drive, impact, lowHz, highHz, plot.getX(), plot.getY(), plot.getWidth(), plot.getHeight(), tolerance })
        out.push_back (bits (v));

    // Heights are limited as paintBars limits them, so a change beyond the plot's range does not
    // count as one.
    for (size_t i = 0; i < levels.size(); ++i)
    {
        out.push_back (step (juce::jlimit (0.0f, 1.0f, levels[i] / barMax)));
        out.push_back (step (juce::jlimit (0.0f, 1.0f, peaks[i] / barMax)));
        // The peak once more in tenths, as its label prints it: 3.14 gives 31 and 3.16 gives 32.
        out.push_back (std::llround (peaks[i] * 10.0f));
    }

    // A column's overlay coverage rides on its input level's steps.
    const auto n = juce::jmin (inputColumns.size(), outputColumns.size());
    // The loop covers the columns both lists have, so the sizes are recorded too; one list growing
    // alone would otherwise go unnoticed.
    out.push_back ((juce::int64) inputColumns.size());
    out.push_back ((juce::int64) outputColumns.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto dIn = inputColumns[i], dOut = outputColumns[i];
        // Multiplying by 4 frees the low bits for the coverage flag. An input at -29 dBFS is half
        // the height, 32768 steps, and becomes 131072, or 131073 where the overlay covers the
        // column.
        out.push_back (step (levelToUnit (dIn)) * 4 + (overlayCovers (dIn, dOut) ? 1 : 0));
        out.push_back (step (levelToUnit (dOut)));
    }
}

// Each bar's target comes from the loudest delta and output bins within its band; the bar then
// follows the target, and the held peak follows the bar. It reads the smoothed spectra, so
// updateFromFifos runs it after draining the queues.
void SpectrumVisualizer::updateHarmonicsBars() noexcept
{
    if (smoothOutputDb.size() < (size_t) numBins || smoothDeltaDb.size() < (size_t) numBins)
        return;

    // While this is false the loop over the bands still runs with targets of zero, so the bars
    // sink away instead of vanishing or freezing.
    const bool bandsLive = harmonicsActive && colorDriveValue > 0.1f && colorImpactValue > 0.1f;

    // Each bin's linear magnitude once, not once for every band that reads it, and again only
    // where its level changed since (a settled silent spectrum changes nowhere).
    const auto toLinear = [] (const std::vector<float>& db, std::array<float, numBins>& from,
                              std::array<float, numBins>& linear)
    {
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            if (! (db[k] == from[k]))
            {
                // The remembered level and its linear value have to change together, or the bin
                // would go on reporting an old magnitude. As an example, -20 dB becomes 0.1.
                from[k] = db[k];
                linear[k] = std::pow (10.0f, db[k] / 20.0f);
            }
        }
    };

    toLinear (smoothOutputDb, outputLinearFrom, outputLinear);
    // Starting at 0.0001, which is -80 dB, keeps the logarithm below away from zero and stops a
    // nearly silent output from making a faint delta look large beside it.
    float reference = 0.0001f;
    for (auto m : outputLinear)
        reference = juce::jmax (reference, m);

    // Left out while the bars are off. deltaLinearFrom still names the levels the old values
    // belong to, so the first live tick brings the changed bins up to date by itself.
    if (bandsLive)
        toLinear (smoothDeltaDb, deltaLinearFrom, deltaLinear);

    const auto peakDb = 20.0f * std::log10 (reference);
    // An impact of 100 leaves the bars as measured and 50 halves them; the factor stays between
    // 0.1 and 2.
    const auto impact = juce::jlimit (0.1f, 2.0f, colorImpactValue / 100.0f);

    for (int i = 0; i < numBands; ++i)
    {
        float target = 0.0f;

        if (bandsLive)
        {
            const auto fc = isoCenters[(size_t) i];
            // The edges are rounded outwards, so a band narrower than a bin still has something to
            // read. With bins 20 Hz wide, a band from 22 to 28 Hz covers positions 1.1 to 1.4 and
            // reads bins 1 and 2.
            const auto lo = juce::jlimit (0, numBins - 1, (int) std::floor (fc / bandEdgeFactor / binWidthHz));
            auto hi = juce::jmax (0, (int) std::ceil (fc * bandEdgeFactor / binWidthHz));

            if (hi >= lo)
            {
                hi = juce::jmax (lo, juce::jmin (hi, numBins - 1));

                float deltaMax = 0.0f, outputMax = 0.0f;
                for (int k = lo; k <= hi; ++k)
                {
                    deltaMax = juce::jmax (deltaMax, deltaLinear[(size_t) k]);
                    outputMax = juce::jmax (outputMax, outputLinear[(size_t) k]);
                }

                // Below 0.00005, about -86 dB, the band counts as having no added harmonics and
                // its target stays zero.
                if (deltaMax > 0.00005f)
                {
                    // The rise in dB the delta makes over the output less half the delta: a delta
                    // of 0.1 in an output of 0.25 gives 20 * log10 (1 + 0.1 / 0.2), about 3.5. The
                    // lower limit keeps the divisor positive when the delta exceeds twice the
                    // output.
                    const auto rel = 20.0f * std::log10 (1.0f + deltaMax / juce::jmax (outputMax - 0.5f * deltaMax, 0.00001f));
                    // A second reading by loudness, relative to the output's strongest bin: 45 dB
                    // below it gives 0, and each further 3.5 dB adds 1, so 24 dB below gives 21 *
                    // 0.2857143 = 6.
                    const auto lvl = juce::jlimit (0.0f, barMax,
                                                   (20.0f * std::log10 (juce::jmax (deltaMax, 0.00001f)) - peakDb + 45.0f) * 0.2857143f);
                    // The larger reading counts, so a delta shows if it is strong either within
                    // its band or against the whole output. The second limit is needed because
                    // impact can double the value.
                    target = juce::jlimit (0.0f, barMax, juce::jmax (rel, lvl) * impact);
                }
            }
        }

        auto b = barLevel[i];
        // Fast up, slow down: from 0 towards 10 the bar reaches 8.5 in one tick, while from 10
        // towards 0 it drops to 8.7.
        b = target > b ? 0.85f * target + 0.15f * b : 0.13f * target + 0.87f * b;
        // The fall is a fixed share of the rest and would take very long to reach zero. Cutting it
        // off here lets a silent chart settle, so that its fingerprint stops changing.
        if (b < 0.05f)
            b = 0.0f;
        barLevel[i] = b;

        // A bar at or above the held peak carries it along and restarts the hold. After
        // peakHoldTicks ticks below it, the peak falls by 0.25 per tick: from 6 to 0 in 24 ticks,
        // unless the bar meets it earlier.
        if (b >= barPeak[i])
        {
            barPeak[i] = b;
            barHoldTicks[i] = peakHoldTicks;
        }
        else if (barHoldTicks[i] > 0)
        {
            --barHoldTicks[i];
        }
        else
        {
            barPeak[i] = juce::jmax (barPeak[i] - 0.25f, 0.0f);
        }
    }
}

// Switching off also discards the queued audio and the displayed levels, so the chart starts
// afresh when it returns. Setting the state it already has does nothing, not even a repaint.
void SpectrumVisualizer::setChartEnabled (bool enabled)
{
    if (enabled == chartEnabled)
        return;

    chartEnabled = enabled;

    if (! enabled)
    {
        // Same order as in updateFromFifos. The analysis buffers serve merely as a place to drop
        // the samples; no transform is run on them.
        SpectrumFifo* const queues[] { inputFifo, outputFifo, colorDeltaFifo };

        // Whole blocks queued before the switch would otherwise show up as stale audio when the
        // chart comes back.
        for (size_t q = 0; q < 3; ++q)
            if (queues[q] != nullptr)
                while (queues[q]->pullBlock (fftData[q].data(), fftSize)) {}

        // Smoothing starts from these values when the chart returns, so without the reset the
        // levels from before the switch would show and slowly fade.
        for (auto* spectrum : { &smoothInputDb, &smoothOutputDb, &smoothDeltaDb })
            std::fill (spectrum->begin(), spectrum->end(), disabledDb);

        std::fill (std::begin (barLevel), std::end (barLevel), 0.0f);
        std::fill (std::begin (barPeak), std::end (barPeak), 0.0f);
    }

    // The whole component, because the grid gives way to the panel and the header's colours depend
    // on the switch too.
    repaint();
}

//==============================================================================
// Geometry


juce::Rectangle<float> SpectrumVisualizer::getPlotArea() const noexcept
{
    // Each pair of margins is taken off one at a time and held at zero, so a component smaller
    // than its margins has an empty plot and not a negative one: 50 wide leaves 14, then 0 instead
    // of -22. The corner is fixed whatever the size.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto plotWidth = juce::jmax (juce::jmax (w - 36.0f, 0.0f) - 36.0f, 0.0f);
    const auto plotHeight = juce::jmax (juce::jmax (h - 66.0f, 0.0f) - 18.0f, 0.0f);
    return { plotLeft, plotTop, plotWidth, plotHeight };
}

float SpectrumVisualizer::frequencyToX (float hz) const noexcept
{
    return xAt (hz, getPlotArea());
}

// The axis spans three decades, hence the division by 3: ten times minHz lies a third of the way
// across. Frequencies outside the range are held at the nearer edge.
float SpectrumVisualizer::xAt (float hz, juce::Rectangle<float> plot) noexcept
{
    // Written so that NaN lands on the left edge rather than poisoning the geometry.
    const auto position = hz >= minHz ? std::log10 (juce::jmin (hz, maxHz) / minHz) / 3.0f : 0.0f;
    // Measured from plotLeft and not from the rectangle's own left edge, so plot has to come from
    // getPlotArea or start at the same x.
    return plotLeft + plot.getWidth() * position;
}

// The inverse of xAt within the plot; positions to either side give the nearer end of the axis.
float SpectrumVisualizer::xToFrequency (float x) const noexcept
{
    const auto t = (x - plotLeft) / getPlotArea().getWidth();
    // Negated so that NaN is caught as well, which is what 0 / 0 gives on a plot without width.
    if (! (t >= 0.0f))
        return minHz;

    return minHz * std::pow (1000.0f, juce::jmin (t, 1.0f));
}

// Blends two neighbouring bins in dB: -40 and -20 with a fraction of 0.25 give -35. The column
// must lie below numColumns and the spectrum hold numBins levels; neither is checked here, though
// columnLevels checks both before its loop.
float SpectrumVisualizer::levelAtColumn (const std::vector<float>& spectrum, int column, int numColumns) const
{
    const auto& bins = columnBins (numColumns);
    const auto k = (size_t) bins.bin[(size_t) column];
    const auto fraction = bins.fraction[(size_t) column];
    return (1.0f - fraction) * spectrum[k] + fraction * spectrum[k + 1];
}

// Reads the spectrum it is given directly, without going through the snapshot that paint uses.
juce::Path SpectrumVisualizer::buildSpectrumPath (const std::vector<float>& spectrum,
                                                  juce::Rectangle<float> area) const
{
    std::vector<float> levels;
    columnLevels (spectrum, (int) area.getWidth(), levels);
    return pathThrough (levels, area, traceTolerancePx);
}

juce::Path SpectrumVisualizer::pathThrough (const std::vector<float>& levels, juce::Rectangle<float> area, float tolerancePx)
{
    juce::Path path;
    // A path stores three values per line, a marker and two coordinates, and a trace has at most
    // one point per column.
    path.preallocateSpace (3 * juce::jmax (0, (int) area.getWidth()) + 3);
    bool first = true;
    traceColumns (levels, area, tolerancePx, [&] (float x, float y)
    {
        if (std::exchange (first, false))
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    });
    return path;
}

// The unnamed argument merely selects the overload, so paintSpectra gets the kind of trace its
// graphics can draw.
juce::Path SpectrumVisualizer::traceFor (juce::Graphics&, const std::vector<float>& levels, const LiveInputs& in)
{
    return pathThrough (levels, in.plot, in.traceTolerancePx);
}

// The points are turned into device pixels once here, since the output's trace is filled and then
// stroked twice.
SpanGraphics::Trace SpectrumVisualizer::traceFor (SpanGraphics& g, const std::vector<float>& levels, const LiveInputs& in)
{
    SpanGraphics::Trace trace;
    trace.points.reserve ((size_t) juce::jmax (0, (int) in.plot.getWidth()));
    traceColumns (levels, in.plot, in.traceTolerancePx, [&] (float x, float y) { trace.points.push_back (g.toPixels ({ x, y })); });
    return trace;
}

// Reduces the columns to the points a line through them needs, going from left to right. The first
// and last columns are passed on in every trace; a column between them is dropped when the segment
// passing over it stays within the tolerance, measured vertically.
template <typename AddPoint>
void SpectrumVisualizer::traceColumns (const std::vector<float>& levels, juce::Rectangle<float> area, float tolerancePx,
                                       AddPoint&& addPoint)
{
    const auto n = (int) area.getWidth();
    // Two points are set up before the loop starts, and plots narrower than three columns get no
    // trace at all.
    if (n < 3 || levels.size() < (size_t) n)
        return;

    const auto x0 = area.getX();
    const auto yAt = [&] (int i) { return area.getBottom() - levelToUnit (levels[(size_t) i]) * area.getHeight(); };

    // From each point kept, the segment is stretched column by column for as long as its slope
    // stays inside every skipped column's window of +-tolerance; the slope windows narrow as
    // they go, so this is one pass.
    const auto tolerance = juce::jmax (0.0f, tolerancePx);
    // The anchor is the last point handed on, end the candidate for the next one. The candidate is
    // held back until the following column shows whether the segment can reach further.
    auto anchor = 0;
    auto anchorY = yAt (0);
    addPoint (x0, anchorY);

    auto end = 1;
    auto endY = yAt (1);
    auto low = -std::numeric_limits<float>::infinity(), high = std::numeric_limits<float>::infinity();

    for (int i = 2; i < n; ++i)
    {
        // The column at end becomes a skipped one: the segment must pass within tolerance of it.
        const auto run = (float) (end - anchor);
        // Each skipped column bounds the slopes still allowed. With the anchor at y 100, the next
        // column at 99 and a tolerance of 0.5, slopes from -1.5 to -0.5 remain; a third column at
        // 98.2 has slope -0.9, so the second is dropped.
        low = juce::jmax (low, (endY - tolerance - anchorY) / run);
        high = juce::jmin (high, (endY + tolerance - anchorY) / run);

        const auto y = yAt (i);
        const auto slope = (y - anchorY) / (float) (i - anchor);

        // A tolerance of zero turns the merging off, and each column becomes a point even along a
        // straight stretch.
        if (tolerance > 0.0f && slope >= low && slope <= high)
        {
            end = i;
            endY = y;
            continue;
        }

        // The segment cannot reach column i, so it ends at the candidate. That point becomes the
        // new anchor, and the slope limits reopen because they were measured from the old one.
        addPoint (x0 + (float) end, endY);
        anchor = end;
        anchorY = endY;
        end = i;
        endY = y;
        low = -std::numeric_limits<float>::infinity();
        high = std::numeric_limits<float>::infinity();
    }

    // In both branches the loop leaves end at the last column, which has not been handed on yet.
    // Without this call the trace would stop short of the plot's right side.
    addPoint (x0 + (float) end, endY);
}

std::vector<SpectrumVisualizer::OverlayRun> SpectrumVisualizer::colorOverlayRuns (juce::Rectangle<float> area) const
{
    std::vector<float> input, output;
    columnLevels (smoothInputDb, (int) area.getWidth(), input);
    columnLevels (smoothOutputDb, (int) area.getWidth(), output);
    return overlayRuns (input, output, area);
}

// Collects each unbroken stretch of covered columns as one shape: a start on the input's curve,
// the output's curve across the stretch, and a straight chord back to the start. The chord stands
// in for the input's curve between the two ends.
std::vector<SpectrumVisualizer::OverlayRun> SpectrumVisualizer::overlayRuns (const std::vector<float>& input,
                                                                             const std::vector<float>& output,
                                                                             juce::Rectangle<float> area)
{
    std::vector<OverlayRun> runs;
    const auto n = (int) area.getWidth();
    if (n <= 0 || input.size() < (size_t) n || output.size() < (size_t) n)
        return runs;

    auto levelToY = [&area] (float d) { return area.getBottom() - levelToUnit (d) * area.getHeight(); };

    bool inRun = false;
    for (int i = 0; i < n; ++i)
    {
        const auto dIn = input[(size_t) i];
        const auto dOut = output[(size_t) i];
        const auto x = area.getX() + (float) i;
        const auto yIn = levelToY (dIn);

        if (overlayCovers (dIn, dOut))
        {
            if (! inRun)
                runs.push_back ({ { x, yIn }, {} });

            // If columns 10 to 12 are covered, the start is the input at 10 and the chain holds
            // the output at 10, 11 and 12. The uncovered column 13 then adds the input's level
            // there. A stretch reaching the last column gets no such closing point.
            runs.back().chain.emplace_back (x, levelToY (dOut));
            inRun = true;
        }
        else if (inRun)
        {
            runs.back().chain.emplace_back (x, yIn);
            inRun = false;
        }
    }

    return runs;
}

// All stretches go into one path as separate closed outlines, so the framework fills them in a
// single call.
juce::Path SpectrumVisualizer::overlayPath (const std::vector<OverlayRun>& runs)
{
    juce::Path path;
    for (const auto& run : runs)
    {
        path.startNewSubPath (run.start);
        for (auto p : run.chain)
            path.lineTo (p);
        path.closeSubPath();
    }
    return path;
}

void SpectrumVisualizer::fillOverlay (juce::Graphics& g, const std::vector<OverlayRun>& runs)
{
    g.fillPath (overlayPath (runs));
}

// The start is passed as the chord's end: the span version closes each chain back to it, as
// closeSubPath does for the path.
void SpectrumVisualizer::fillOverlay (SpanGraphics& g, const std::vector<OverlayRun>& runs)
{
    for (const auto& run : runs)
        g.fillUnderChord (run.chain, run.start);
}

juce::Path SpectrumVisualizer::buildColorOverlayPath (juce::Rectangle<float> area) const
{
    return overlayPath (colorOverlayRuns (area));
}

// Chooses the form by size: 12500 gives "12.5k" and 20000 gives "20k", without trailing zeros;
// 2500 gives "2.5k" and 1000 gives "1.0k", with one fixed decimal; 440 gives "440Hz".
juce::String SpectrumVisualizer::formatChartFrequency (float hz)
{
    // The classic locale, not the process's: a host running with a comma-decimal locale must
    // still read "2.5k", as the band buttons do.
    std::ostringstream text;
    text.imbue (std::locale::classic());

    if (hz >= 10000.0f)
        text << std::setprecision (6) << (double) (hz / 1000.0f) << "k";
    else if (hz >= 1000.0f)
        text << std::fixed << std::setprecision (1) << (double) (hz / 1000.0f) << "k";
    else
        text << std::lround (hz) << "Hz";

    return juce::String (text.str());
}

//==============================================================================
// Painting

void SpectrumVisualizer::setPaintCacheEnabled (bool enabled)
{
    // Switching the cache off releases the kept static layers. plotPicture stays, because the plot
    // is still drawn through it without a cache.
    paintCacheEnabled = enabled;
    if (! enabled)
    {
        staticLayerCache.release();
        plotGround = {};
    }
    repaint();
}

void SpectrumVisualizer::setCanvas (ControlCanvas* parentCanvas)
{
    canvas = parentCanvas;
    // The old picture belongs to the previous canvas and must not be reused on the new one. A null
    // canvas is allowed and makes paint fall back on the chart's own layer cache.
    canvasPicture.valid = false;
    repaint();
}

// Whatever the static layer shows besides its size has to be part of this key, or the kept
// pictures would go stale. The accent colour stands for the whole theme, so themes have to differ
// in it. Impact is rounded as the badge prints it: 49.6 and 50.4 share a picture.
SpectrumVisualizer::StaticLayerKey SpectrumVisualizer::staticLayerKey() const noexcept
{
    return { chartEnabled, ChartStyle::themeFor (styleValue).accent.getARGB(), bandLowHz, bandHighHz, harmonicsActive,
             std::llround (colorImpactValue) };
}

// A band just outside the limits still counts: with limits of 100 and 1000 Hz the range is 85 to
// 1150 Hz, so the 1000 Hz band is in and the 1250 Hz band is out.
bool SpectrumVisualizer::isBandEmphasised (int band, float lowHz, float highHz) noexcept
{
    const auto fc = isoCenters[(size_t) band];
    return lowHz * 0.85f <= fc && fc <= highHz * 1.15f;
}

void SpectrumVisualizer::paint (juce::Graphics& g)
{
    // Taken again here because a repaint can come without a tick, after a drag or an uncovered
    // window, when the last snapshot is out of date. It must precede the painting calls, which
    // read the member.
    gatherLiveInputs (liveInputs);
    const auto theme = ChartStyle::themeFor (styleValue);
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto plot = plotOnWholeDevicePixels (scale);

    // With caching off the static layer is painted anew on each call. The plot may still go
    // through its picture, which this switch does not govern.
    if (! paintCacheEnabled)
    {
        if (plot.has_value())
            paintAroundPlotPicture (g, theme, scale, *plot);
        else
            paintLayers (g, theme, allLayers);
        return;
    }

    const auto key = staticLayerKey();
    const auto paintStatic = [this, &theme] (juce::Graphics& layer) { paintLayers (layer, theme, staticLayer); };

    // A picture painted for another key is marked invalid before the canvas is asked to draw it.
    if (! (key == canvasPictureKey))
        canvasPicture.valid = false;
    canvasPictureKey = key;

    // On the canvas the plot is left out of the chart's copy to the window: its picture, started
    // from the canvas's pixels under it, covers it next.
    bool onCanvas = false;
    if (canvas != nullptr)
    {
        // The exclusion must end with this block, or the plot's own picture drawn below would be
        // clipped away.
        juce::Graphics::ScopedSaveState saved (g);
        if (plot.has_value())
            g.excludeClipRegion (*plot);
        onCanvas = canvas->draw (g, *this, canvasPicture, paintStatic);
    }

    // The chart's own cache is tried if the canvas did not draw. Either way the static layer is
    // then in place and the live one remains; when both fail, everything is painted directly.
    if (onCanvas || staticLayerCache.draw (g, getLocalBounds(), false, key, paintStatic))
    {
        if (plot.has_value())
            paintPlotPicture (g, theme, scale, *plot, onCanvas);
        else
            paintLayers (g, theme, liveLayer);
    }
    else if (plot.has_value())
    {
        paintAroundPlotPicture (g, theme, scale, *plot);
    }
    else
    {
        paintLayers (g, theme, allLayers);
    }
}

// A component that is itself the top level, or has no parent, counts as lying at the origin.
juce::Point<int> SpectrumVisualizer::positionInWindow() const
{
    const auto* top = getTopLevelComponent();
    return top != nullptr && top != this ? top->getLocalPoint (this, juce::Point<int>()) : juce::Point<int>();
}

std::optional<juce::Rectangle<int>> SpectrumVisualizer::plotOnWholeDevicePixels (float scale) const
{
    // Only a plot on whole device pixels has pixels of its own. Where the chart around it starts
    // part-way into one (at 1.25, say) the canvas cannot keep the chart's picture, and the plot
    // is painted on a picture of its own instead, over its static layer kept there.
    const auto plot = getPlotArea().toNearestInt();
    const auto origin = positionInWindow();
    // Each of these cases sends the live layer to the framework's graphics instead. The negated
    // test on the scale also rejects NaN, and a disabled chart has nothing live to draw.
    if (! liveLayerAsSpans || ! chartEnabled || plot.isEmpty() || ! (scale > 0.0f)
        || ! ControlCanvas::wholeDevicePixels (plot + origin, scale).has_value())
        return std::nullopt;
    return plot;
}

juce::Rectangle<int> SpectrumVisualizer::areaPaintedOpaque (float scale) const
{
    // Only the plot's own picture, where the chart around it lies part-way into device pixels
    // (so the canvas cannot hold it), and only over a static layer kept as it will be painted.
    const auto plot = plotOnWholeDevicePixels (scale);
    const auto origin = positionInWindow();
    // The order matters: plot must be known to hold a value before plotInDevicePixels receives it.
    // The width returned is rounded down, so 501 opaque columns at a scale of 1.25 count as 400
    // and not 400.8.
    if (! isVisible() || ! plot.has_value() || ControlCanvas::wholeDevicePixels (getLocalBounds() + origin, scale).has_value()
        || ! plotGroundKept (scale, plotInDevicePixels (*plot, scale)))
        return {};

    // Whole pixels of the chart's that lie within the opaque columns.
    return plot->withWidth ((int) std::floor ((float) plotGround.opaqueColumns / scale));
}

SpectrumVisualizer::PlotGround::Shows SpectrumVisualizer::plotGroundFor (float scale, juce::Rectangle<int> deviceArea) const
{
    // Position and scale belong here beside the key, because they decide how the static layer
    // falls on the device pixels.
    return { staticLayerKey(), scale, getLocalBounds(), positionInWindow(), deviceArea };
}

bool SpectrumVisualizer::plotGroundKept (float scale, juce::Rectangle<int> deviceArea) const
{
    // An empty shows marks the kept picture as unusable, whatever its image still contains.
    return paintCacheEnabled && plotGround.shows.has_value() && *plotGround.shows == plotGroundFor (scale, deviceArea);
}

// The static layer around the plot straight into the window, and the plot from its picture.
void SpectrumVisualizer::paintAroundPlotPicture (juce::Graphics& g, const Theme& theme, float scale, juce::Rectangle<int> plot)
{
    {
        // The static layer is left out under the plot because the plot's picture brings its own
        // copy of it.
        juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (plot);
        paintLayers (g, theme, staticLayer);
    }
    paintPlotPicture (g, theme, scale, plot, false);
}

namespace
{
// How many columns, from the left, hold only opaque pixels.
int opaqueColumns (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, 0, 0, image.getWidth(), image.getHeight());
    auto columns = pixels.width;
    for (int y = 0; y < pixels.height && columns > 0; ++y)
    {
        // The cast relies on the image having been created as ARGB, as plotGround's is.
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        // Lowering the limit inside the loop ends this row and shortens the ones after it: if a
        // row of ten has its first translucent pixel at column 7, later rows are read up to column
        // 6.
        for (int x = 0; x < columns; ++x)
            if (row[x].getAlpha() != 0xff)
                columns = x;
    }
    return columns;
}
} // namespace

juce::Rectangle<int> SpectrumVisualizer::plotInDevicePixels (juce::Rectangle<int> plot, float scale) const
{
    // The result is used unchecked, so plot has to be one that plotOnWholeDevicePixels returned
    // for the same scale and position.
    return *ControlCanvas::wholeDevicePixels (plot + positionInWindow(), scale);
}

// Builds the plot off screen in three steps: the static layer as ground, the live layer drawn over
// it as spans, then a copy to the window. paint must have gathered liveInputs before this runs.
void SpectrumVisualizer::paintPlotPicture (juce::Graphics& g, const Theme& theme, float scale, juce::Rectangle<int> plot,
                                           bool chartOnCanvas)
{
    const auto origin = positionInWindow();
    const auto deviceArea = plotInDevicePixels (plot, scale);
    // May come back invalid even with the chart on the canvas; the branches below then fall back
    // on the kept ground or paint a new one.
    const auto opaqueGround = chartOnCanvas ? canvas->pixelsOf (canvasPicture, deviceArea) : juce::Image();

    // The picture is addressed by the window's device pixels, so it must reach the plot's far
    // corner: a plot of 500 by 300 at (90, 132) needs 590 by 432. It is replaced when too small
    // and not shrunk for a smaller plot.
    if (plotPicture.getWidth() < deviceArea.getRight() || plotPicture.getHeight() < deviceArea.getBottom())
        plotPicture = juce::Image (juce::Image::ARGB, deviceArea.getRight(), deviceArea.getBottom(), false);

    // The picture starts from the static layer under the plot: the canvas's pixels where the
    // canvas holds the chart, else a copy kept of it, painted only when what it shows or where it
    // lies changed.
    if (opaqueGround.isValid())
    {
        ControlCanvas::copyPixels (opaqueGround, plotPicture, deviceArea.getPosition());
    }
    else if (plotGroundKept (scale, deviceArea))
    {
        ControlCanvas::copyPixels (plotGround.image, plotPicture, deviceArea.getPosition());
    }
    else
    {
        // Cleared first: the static layer's edge at the picture's last column is not wholly opaque,
        // so what the picture held before (an earlier frame, or nothing defined) would show through.
        plotPicture.clear (deviceArea);
        {
            juce::Graphics onPicture (plotPicture);
            // The clip is set before the transform because deviceArea is already in device pixels.
            // Scale comes before the origin, as the origin is counted in the window's unscaled
            // units.
            onPicture.reduceClipRegion (deviceArea);
            onPicture.addTransform (juce::AffineTransform::scale (scale));
            onPicture.setOrigin (origin);
            paintLayers (onPicture, theme, staticLayer);
        }

        // Cleared first and set again last, so shows is filled only once the image and its opaque
        // column count match it. Without the cache it stays empty, and the whole plot is blended
        // onto the window.
        plotGround.shows.reset();
        if (paintCacheEnabled)
        {
            if (plotGround.image.getBounds() != deviceArea.withZeroOrigin())
                plotGround.image = juce::Image (juce::Image::ARGB, deviceArea.getWidth(), deviceArea.getHeight(), false);
            ControlCanvas::copyPixels (plotPicture.getClippedImage (deviceArea), plotGround.image, {});
            plotGround.opaqueColumns = opaqueColumns (plotGround.image);
            plotGround.shows = plotGroundFor (scale, deviceArea);
        }
    }
    {
        // The window's transform, so spans land on the pixels the framework would draw.
        SpanGraphics spans (plotPicture, deviceArea, juce::AffineTransform::translation (origin.toFloat()).scaled (scale), scale,
                            traceStrokes);
        // The enclosing block ends the spans' hold on the picture's pixels before the picture is
        // drawn to the window.
        paintLive (spans, liveInputs);
    }

    // Whatever the live layer blends over an opaque pixel leaves it opaque, so the columns the
    // static layer left opaque can be copied to the window; the rest are blended over it.
    const auto opaque = opaqueGround.isValid() ? deviceArea.getWidth()
                        : plotGround.shows.has_value() ? plotGround.opaqueColumns
                                                        : 0;
    // Takes the picture's device pixels back to the chart's coordinates: at a scale of 2, column
    // 100 lands 50 to the right of the plot's left edge.
    const auto toPlot = juce::AffineTransform::scale (1.0f / scale).translated ((float) plot.getX(), (float) plot.getY());
    if (opaque > 0)
        OpaqueImage::draw (g, plotPicture.getClippedImage (deviceArea.withWidth (opaque)), toPlot);
    if (opaque < deviceArea.getWidth())
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The framework draws images with the current fill's opacity, which earlier painting may
        // have left below 1.
        g.setOpacity (1.0f);
        // The clipped image counts from its own left edge, so it is moved by the opaque columns
        // first, in device pixels, before the scaling applies.
        g.drawImageTransformed (plotPicture.getClippedImage (deviceArea.withTrimmedLeft (opaque)),
                                juce::AffineTransform::translation ((float) opaque, 0.0f).followedBy (toPlot));
    }
}

// The live layer is what moves with the audio (bars, spectra) and what lies over it (band shading
// and markers). The band boxes and the header come last but lie outside the plot, where nothing
// live is drawn, so they can join the static layer beneath.
void SpectrumVisualizer::paintLayers (juce::Graphics& g, const Theme& theme, int layers) const
{
    // The layers are bits and may be combined. With both set the fixed and live parts are
    // interleaved in painting order, so one pass gives a complete chart.
    const bool fixed = (layers & staticLayer) != 0;
    const bool live = (layers & liveLayer) != 0;

    if (fixed)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);

        const auto& style = ChartStyle::grid;
        g.setColour (style.shadow);
        g.fillRoundedRectangle (bounds.translated (0.0f, style.shadowDrop), style.corner);
        g.setGradientFill (juce::ColourGradient (style.fillTop, 0.0f, 0.0f, style.fillBottom, 0.0f, h, false));
        g.fillRoundedRectangle (bounds, style.corner);
        g.setGradientFill (juce::ColourGradient (style.borderTop, 0.0f, 0.0f, style.borderBottom, w, h, false));
        g.drawRoundedRectangle (bounds, style.corner, style.borderWidth);
    }

    if (chartEnabled)
    {
        if (fixed)
            paintLevelAndFrequencyGrid (g, theme);

        {
            juce::Graphics::ScopedSaveState clipped (g);
            // Holds the live layer to the area a plot repaint covers. A peak's label, for one,
            // reaches 8 pixels beyond its bar on either side and would otherwise leave remains
            // outside.
            g.reduceClipRegion (getPlotArea().toNearestInt());
            if (fixed)
                paintBandSlots (g);
            // Draws from the snapshot member, so the caller has to have gathered it beforehand.
            if (live)
                paintLive (g, liveInputs);
        }

        // The boxes may reach beyond the plot, so they are drawn after the clip ends.
        if (fixed)
            paintBandBoxes (g);
    }
    else if (fixed)
    {
        // With the chart off a live-only call paints nothing, and the panel belongs wholly to the
        // static layer.
        paintDisabledPanel (g);
    }

    if (fixed)
        paintHeader (g, theme);
}

void SpectrumVisualizer::paintLevelAndFrequencyGrid (juce::Graphics& g, const Theme& theme) const
{
    const auto plot = getPlotArea();
    const auto plotWidth = plot.getWidth(), plotHeight = plot.getHeight();
    const auto yb = plot.getBottom(), xr = plot.getRight();

    const auto& style = ChartStyle::grid;
    g.setFont (AppFonts::bold (style.unitFont));
    g.setColour (style.unitText);
    g.drawText ("dBFS", juce::Rectangle<float> (2.0f, 51.0f, 30.0f, 13.0f), juce::Justification::right);

    for (auto level : dbfsGridLevels)
    {
        // The mapping of levelToUnit without its limits: -24 lies (-24 + 64) / 70, about 0.57, of
        // the way up.
        const auto y = yb - ((float) level - levelFloorDb) / levelSpanDb * plotHeight;
        const bool isZero = level == 0;

        g.setColour (isZero ? style.zeroLine : style.levelLine);
        g.drawHorizontalLine ((int) y, plotLeft, xr);
        g.setColour (isZero ? style.zeroTick : style.levelTick);
        g.drawLine (32.0f, y, plotLeft, y, style.tickWidth);
        g.setFont (AppFonts::regular (style.levelFont));
        g.setColour (isZero ? style.zeroText : style.levelText);
        g.drawText (juce::String (level), juce::Rectangle<float> (2.0f, truncated (y - 7.0f), 30.0f, 14.0f),
                    juce::Justification::right);
    }

    g.setFont (AppFonts::bold (style.harmonicUnitFont));
    g.setColour (theme.accent);
    g.drawText ("+dB", juce::Rectangle<float> (truncated (xr + 4.0f), 51.0f, 32.0f, 13.0f), juce::Justification::left);

    for (auto value : harmonicScaleLevels)
    {
        const auto y = yb - (float) value / barMax * plotHeight;

        g.setColour (theme.accent.withAlpha (style.harmonicTickAlpha));
        g.drawLine (xr, y, xr + 4.0f, y, style.tickWidth);
        g.setColour (theme.accent.withAlpha (style.harmonicLineAlpha));
        // The harmonic lines cover the last 50 pixels beside their own scale; lines across the
        // full width belong to the dBFS levels.
        g.drawHorizontalLine ((int) y, xr - 50.0f, xr);
        g.setFont (AppFonts::bold (style.harmonicFont));
        g.setColour (theme.accent.withAlpha (style.harmonicTextAlpha));
        g.drawText (value == 0 ? juce::String ("0") : "+" + juce::String (value),
                    juce::Rectangle<float> (truncated (xr + 6.0f), truncated (y - 7.0f), 26.0f, 14.0f),
                    juce::Justification::left);
    }

    g.setFont (AppFonts::bold (style.frequencyFont));
    for (const auto& label : frequencyGridLabels)
    {
        const auto x = plotLeft + plotWidth * std::log10 (label.hz / minHz) / 3.0f;

        g.setColour (style.frequencyLine);
        g.drawVerticalLine ((int) x, plotTop, yb);
        g.setColour (style.frequencyText);
        g.drawText (label.text, juce::Rectangle<float> (truncated (x - 18.0f), truncated (yb + 3.0f), 36.0f, 14.0f),
                    juce::Justification::centred);
    }
}

void SpectrumVisualizer::paintBandSlots (juce::Graphics& g) const
{
    const auto plot = getPlotArea();

    const auto& style = ChartStyle::bars;
    for (int i = 0; i < numBands; ++i)
    {
        // The slots dim with the band limits, so moving a limit makes the static layer out of
        // date; staticLayerKey holds both limits.
        const auto m = isBandEmphasised (i, bandLowHz, bandHighHz) ? 1.0f : style.dimmed;
        const auto [xa, xb, bw] = barColumns (i, plot);
        juce::ignoreUnused (xb);

        const juce::Rectangle<float> slot (xa, plotTop, bw, plot.getHeight());
        // The cast selects the overload that takes an alpha from 0 to 255. The bars pass floats
        // from 0 to 1 instead.
        g.setColour (style.peak.withAlpha ((juce::uint8) juce::roundToInt (style.slotAlpha * m)));
        g.fillRoundedRectangle (slot, style.corner);
        g.setColour (style.slotOutline.withAlpha ((juce::uint8) juce::roundToInt (style.slotOutlineAlpha * m)));
        g.drawRoundedRectangle (slot, style.corner, style.outlineWidth);
    }
}

// Each edge is drawn in by 1.2 pixels to separate neighbouring bars. Edges 3 pixels apart would
// leave 0.6, so the width is raised to 2.5 and the bar then reaches past xb. Slots and bars share
// this, which keeps them aligned.
SpectrumVisualizer::BarColumns SpectrumVisualizer::barColumns (int band, juce::Rectangle<float> plot) noexcept
{
    const auto fc = isoCenters[(size_t) band];
    const auto xa = xAt (fc / bandEdgeFactor, plot) + 1.2f;
    const auto xb = xAt (fc * bandEdgeFactor, plot) - 1.2f;
    return { xa, xb, juce::jmax (xb - xa, 2.5f) };
}

// Drawn the same way by the framework's graphics and as spans (the template stands for either).
template <typename Canvas>
void SpectrumVisualizer::paintLive (Canvas& g, const LiveInputs& in)
{
    // The order is the stacking: the spectra cover the bars, and the shading outside the band dims
    // both.
    paintBars (g, in);
    paintSpectra (g, in);
    paintBandLimits (g, in);
}

// All alphas for the bars and peaks carry the impact factor a and the band's dimming m. An impact
// of 100 gives a = 0.85, 50 gives 0.425, and anything below about 29 is held at 0.25 so that the
// bars stay visible.
template <typename Canvas>
void SpectrumVisualizer::paintBars (Canvas& g, const LiveInputs& in)
{
    const auto& theme = ChartStyle::themes[(size_t) in.theme];
    const auto plot = in.plot;
    const auto plotHeight = plot.getHeight();
    const auto yb = plot.getBottom();

    // Impact emphasis: quiet colouration draws the bars faint.
    const auto a = juce::jlimit (0.25f, 1.0f, 0.85f * juce::jlimit (0.15f, 2.0f, in.colorImpact / 100.0f));

    const auto& style = ChartStyle::bars;
    const auto& barLevel = in.barLevel;
    const auto& barPeak = in.barPeak;
    for (int i = 0; i < numBands; ++i)
    {
        const auto m = isBandEmphasised (i, in.bandLowHz, in.bandHighHz) ? 1.0f : style.dimmed;
        const auto [xa, xb, bw] = barColumns (i, plot);

        const auto barHeight = juce::jlimit (0.0f, 1.0f, barLevel[(size_t) i] / barMax) * plotHeight;
        // Bars under one pixel high are left out, although their held peak can still be drawn
        // below.
        if (barHeight >= 1.0f)
        {
            const auto yT = yb - barHeight;
            const juce::Rectangle<float> bar (xa, yT, bw, barHeight);

            // The gradient starts at the bar's own top, so short and tall bars alike show the full
            // range of colour. Equal x at both ends keeps it upright, which the span drawing
            // requires of a gradient.
            g.setGradientFill (juce::ColourGradient (theme.accent.withAlpha (style.fillTopAlpha * a * m), xa, yT,
                                                     theme.barBase.withAlpha (style.fillBottomAlpha * m), xa, yb, false));
            g.fillRoundedRectangle (bar, style.corner);
            g.setColour (theme.accent.withAlpha (style.topAlpha * a * m));
            g.drawLine (xa + 0.5f, yT, xb - 0.5f, yT, style.topWidth);
            g.setColour (theme.accent.withAlpha (style.outlineAlpha * a * m));
            g.drawRoundedRectangle (bar, style.corner, style.outlineWidth);
        }

        const auto peak = barPeak[(size_t) i];
        const auto yP = yb - juce::jlimit (0.0f, 1.0f, peak / barMax) * plotHeight;
        // Peaks up to 2% of the scale are hidden, so a silent chart shows no row of marks along
        // its bottom.
        if (peak / barMax > 0.02f)
        {
            g.setColour (style.peak.withAlpha (style.peakAlpha * a * m));
            g.drawLine (xa + 0.5f, yP, xb - 0.5f, yP, style.peakWidth);
            g.setColour (theme.accent.withAlpha (style.peakGlowAlpha * a * m));
            g.drawLine (xa, yP, xb, yP, style.peakGlowWidth);
        }

        // Only local maxima of the held peaks are labelled, so neighbouring labels don't pile up.
        const bool isLocalMaximum = i == 0 || i == numBands - 1
                                    || (peak >= barPeak[(size_t) i - 1] && peak >= barPeak[(size_t) i + 1]);
        // The first and last bands pass without a comparison, which also keeps both neighbour
        // indices inside the array. Equal neighbours are both labelled.
        if (peak >= 1.5f && isLocalMaximum)
        {
            g.setFont (AppFonts::bold (style.labelFont));
            g.setColour (theme.accent.withAlpha (style.labelAlpha * m));
            // The label sits 11 pixels above its peak, but no higher than y 67, so a peak near the
            // top keeps a readable label.
            g.drawText ("+" + juce::String (peak, 1),
                        juce::Rectangle<float> (truncated (xa - 8.0f), truncated (juce::jmax (yP - 11.0f, 67.0f)),
                                                truncated (bw + 16.0f), 10.0f),
                        juce::Justification::centred);
        }
    }
}

template <typename Canvas>
void SpectrumVisualizer::paintSpectra (Canvas& g, const LiveInputs& in)
{
    const auto& theme = ChartStyle::themes[(size_t) in.theme];
    const auto plot = in.plot;
    const auto yb = plot.getBottom(), xr = plot.getRight();

    // Each trace is built once and then used for its fill and its strokes.
    const auto input = traceFor (g, in.inputColumns, in);
    const auto output = traceFor (g, in.outputColumns, in);

    if (in.harmonicsActive && in.colorDrive > 0.5f)
    {
        // Drawn before both spectra, so their fills and lines lie over the coloured area.
        const auto runs = overlayRuns (in.inputColumns, in.outputColumns, plot);
        if (! runs.empty())
        {
            // A drive of 80 with an impact of 100 gives 0.5 * 0.8 * 1 = 0.4, before the style's
            // limits apply.
            const auto alpha = juce::jlimit (ChartStyle::overlayMinAlpha, ChartStyle::overlayMaxAlpha,
                                             0.5f * (in.colorDrive / 100.0f) * (in.colorImpact / 100.0f));
            // One gradient over the plot's full height serves all the stretches, so the colour at
            // a given height is the same in each.
            g.setGradientFill (juce::ColourGradient (theme.overlayTop.withAlpha (alpha), plotLeft, plotTop,
                                                     theme.overlayBottom, plotLeft, yb, false));
            fillOverlay (g, runs);
        }
    }

    if (! isEmpty (input))
    {
        const auto& dry = ChartStyle::dry;
        g.setGradientFill (juce::ColourGradient (dry.fillTop, plotLeft, plotTop, dry.fillBottom, plotLeft, yb, false));
        fillBelowTrace (g, input, plotLeft, xr, yb);
        g.setColour (dry.colour.withAlpha (dry.lineAlpha));
        strokeTrace (g, input, dry.width);
    }

    if (! isEmpty (output))
    {
        const auto& out = ChartStyle::output;
        g.setGradientFill (juce::ColourGradient (out.fill.withAlpha (out.fillTopAlpha), plotLeft, plotTop,
                                                 out.fill.withAlpha (out.fillBottomAlpha), plotLeft, yb, false));
        fillBelowTrace (g, output, plotLeft, xr, yb);

        // This gradient runs from left to right, unlike the upright ones of the fills; both lie
        // along an axis, so the spans can draw them.
        g.setGradientFill (out.lineAcross (plotLeft, xr));
        strokeTrace (g, output, out.width);
        g.setColour (out.highlight);
        strokeTrace (g, output, out.highlightWidth);
    }
}

template <typename Canvas>
void SpectrumVisualizer::paintBandLimits (Canvas& g, const LiveInputs& in)
{
    const auto plot = in.plot;
    const auto plotHeight = plot.getHeight();
    const auto yb = plot.getBottom(), xr = plot.getRight();
    const auto bandLowHz = in.bandLowHz, bandHighHz = in.bandHighHz;
    const auto xL = xAt (bandLowHz, plot);
    const auto xH = xAt (bandHighHz, plot);

    const auto& low = ChartStyle::bandLow;
    const auto& high = ChartStyle::bandHigh;
    g.setColour (ChartStyle::outsideBand);
    // Within 2 Hz of the axis's start, or 200 Hz of its end for the other limit, the range counts
    // as fully open and no shading is drawn.
    if (bandLowHz > 22.0f)
        g.fillRect (juce::Rectangle<float> (plotLeft, plotTop, xL - plotLeft, plotHeight));
    if (bandHighHz < 19800.0f)
        g.fillRect (juce::Rectangle<float> (xH, plotTop, xr - xH, plotHeight));

    // Both limits can fall on one x, on a plot without width for instance; the bar and its
    // gradient would then have no length.
    if (isBandSplit (bandLowHz, bandHighHz) && xH > xL)
    {
        g.setGradientFill (juce::ColourGradient (low.line.withAlpha (ChartStyle::splitBarAlpha), xL, plotTop,
                                                 high.line.withAlpha (ChartStyle::splitBarAlpha), xH, plotTop, false));
        g.fillRect (juce::Rectangle<float> (xL, plotTop, xH - xL, ChartStyle::splitBarHeight));
    }

    // A wide faint line under a thin bright one: the marker reads as a grabbable handle.
    for (const auto& [x, band] : { std::pair (xL, &low), std::pair (xH, &high) })
    {
        g.setColour (band->line.withAlpha (ChartStyle::handleGlowAlpha));
        g.drawLine (x, plotTop, x, yb, ChartStyle::handleGlowWidth);
        g.setColour (band->line);
        g.drawLine (x, plotTop, x, yb, ChartStyle::handleWidth);
    }
}

void SpectrumVisualizer::paintBandBoxes (juce::Graphics& g) const
{
    struct Box { float hz; const ChartStyle::Band& style; };
    const Box boxes[] { { bandLowHz, ChartStyle::bandLow }, { bandHighHz, ChartStyle::bandHigh } };

    g.setFont (AppFonts::bold (ChartStyle::boxFont));
    for (const auto& box : boxes)
    {
        // Centred on the limit, half of 62 to each side, so at the ends of the axis a box hangs
        // over the plot's edge. Limits closer than 62 pixels overlap, with the high box on top.
        const juce::Rectangle<float> area (frequencyToX (box.hz) - 31.0f, 52.0f, 62.0f, 13.0f);
        g.setColour (box.style.boxFill);
        g.fillRoundedRectangle (area, ChartStyle::boxCorner);
        g.setColour (box.style.line);
        g.drawRoundedRectangle (area, ChartStyle::boxCorner, ChartStyle::boxOutline);
        g.setColour (box.style.text);
        g.drawText (formatChartFrequency (box.hz), area, juce::Justification::centred);
    }
}

void SpectrumVisualizer::paintDisabledPanel (juce::Graphics& g) const
{
    const auto plot = getPlotArea();
    const auto plotWidth = plot.getWidth(), plotHeight = plot.getHeight();
    const auto yb = plot.getBottom(), xr = plot.getRight();

    const auto& style = ChartStyle::disabledPanel;
    g.setColour (style.gridLine);
    // Nine uprights at tenths of the width, then four level lines at fifths of the height. Each
    // set is skipped when its lines would have no length.
    if (plotHeight > 0.0f)
        for (int k = 1; k <= 9; ++k)
            g.drawVerticalLine ((int) (plotLeft + (float) k / 10.0f * plotWidth), plotTop, yb);
    if (plotWidth > 0.0f)
        for (int k = 2; k <= 8; k += 2)
            g.drawHorizontalLine ((int) (plotTop + (float) k / 10.0f * plotHeight), plotLeft, xr);

    // Centred on the plot, not limited to it: a small chart lets the panel overhang.
    const auto px = plotLeft + (plotWidth - 330.0f) / 2.0f;
    const auto py = plotTop + (plotHeight - 62.0f) / 2.0f;
    const juce::Rectangle<float> panel (px, py, 330.0f, 62.0f);

    g.setColour (style.shadow);
    g.fillRoundedRectangle (panel.translated (0.0f, 2.0f), style.corner);
    g.setGradientFill (juce::ColourGradient (style.fillTop, px, py, style.fillBottom, px, py + 62.0f, false));
    g.fillRoundedRectangle (panel, style.corner);
    g.setColour (style.outline);
    g.drawRoundedRectangle (panel, style.corner, style.outlineWidth);

    g.setColour (style.lampGlow);
    g.fillEllipse (px + 15.0f, py + 24.0f, 14.0f, 14.0f);
    g.setColour (style.lamp);
    g.fillEllipse (px + 18.5f, py + 27.5f, 7.0f, 7.0f);

    g.setFont (AppFonts::bold (style.titleFont));
    g.setColour (style.title);
    g.drawText ("CHART DISPLAY DISABLED", juce::Rectangle<float> (truncated (px + 38.0f), truncated (py + 14.0f), 260.0f, 16.0f),
                juce::Justification::left);

    g.setFont (AppFonts::regular (style.textFont));
    g.setColour (style.text);
    // The text contains a character outside ASCII, so its encoding is named explicitly; a plain
    // char pointer would be taken for ASCII.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("Real-time FFT paused \xe2\x80\xa2 0% CPU & zero DAW lag")),
                juce::Rectangle<float> (truncated (px + 38.0f), truncated (py + 32.0f), 260.0f, 14.0f),
                juce::Justification::left);
}

void SpectrumVisualizer::paintHeader (juce::Graphics& g, const Theme& theme) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto& style = ChartStyle::header;
    const auto legendAlpha = (juce::uint8) (chartEnabled ? 0xff : style.legendOffAlpha);
    const auto dimmed = style.dimmed;

    // Up to 48 high, and less on a small component: a height of 30 leaves 22. The texts keep their
    // fixed positions regardless.
    const auto headerHeight = juce::jmin (juce::jmax (h - 8.0f, 0.0f), 48.0f);
    const juce::Rectangle<float> header (4.0f, 4.0f, juce::jmax (w - 8.0f, 0.0f), headerHeight);
    g.setGradientFill (juce::ColourGradient (style.fillTop, 4.0f, 4.0f, style.fillBottom, 4.0f, 4.0f + headerHeight, false));
    g.fillRoundedRectangle (header, style.corner);
    g.setColour (style.border);
    g.drawRoundedRectangle (header, style.corner, style.outlineWidth);

    g.setFont (AppFonts::bold (style.nameFont));
    g.setColour (chartEnabled ? style.name : dimmed);
    g.drawText ("CROSSOVER & SPECTRUM", juce::Rectangle<float> (10.0f, 24.0f, 160.0f, 13.0f), juce::Justification::left);

    g.setFont (AppFonts::bold (style.legendFont));
    g.setColour (ChartStyle::dry.colour.withAlpha (legendAlpha));
    g.fillEllipse (10.0f, 41.5f, 4.0f, 4.0f);
    g.drawText ("DRY", juce::Rectangle<float> (18.0f, 38.0f, 22.0f, 12.0f), juce::Justification::left);
    g.setColour (ChartStyle::output.legendDot().withAlpha (legendAlpha));
    g.fillEllipse (44.0f, 41.5f, 4.0f, 4.0f);
    g.setColour (ChartStyle::output.legendText().withAlpha (legendAlpha));
    g.drawText ("COLOR", juce::Rectangle<float> (52.0f, 38.0f, 34.0f, 12.0f), juce::Justification::left);
    g.setColour (theme.accent.withAlpha (legendAlpha));
    g.fillRect (juce::Rectangle<float> (90.0f, 40.5f, 3.0f, 7.0f));
    g.drawText ("+HARM", juce::Rectangle<float> (96.0f, 38.0f, 46.0f, 12.0f), juce::Justification::left);

    g.setFont (AppFonts::bold (style.bandFont));
    const juce::Rectangle<float> bandTextArea (244.0f, 19.0f, 120.0f, 18.0f);
    // The header names the limits in the same format as the boxes over the plot, so the two
    // readings match.
    if (isBandSplit())
    {
        g.setColour (ChartStyle::bandLow.text);
        g.drawText ("SPLIT: " + formatChartFrequency (bandLowHz) + " - " + formatChartFrequency (bandHighHz),
                    bandTextArea, juce::Justification::left);
    }
    else
    {
        g.setColour (style.fullSpectrum);
        g.drawText ("FULL SPECTRUM", bandTextArea, juce::Justification::left);
    }

    g.setFont (AppFonts::bold (style.titleFont));
    g.setColour (chartEnabled ? theme.titleColour : dimmed);
    g.drawText (theme.title, juce::Rectangle<float> (374.0f, 19.0f, 88.0f, 18.0f), juce::Justification::left);

    const juce::Rectangle<float> badge (474.0f, 19.0f, 74.0f, 18.0f);
    g.setColour (style.badgeFill);
    g.fillRoundedRectangle (badge, style.badgeCorner);
    g.setColour (harmonicsActive ? theme.accent.withAlpha (chartEnabled ? style.badgeOnAlpha : style.badgeOnOffAlpha) : style.badgeOff);
    g.drawRoundedRectangle (badge, style.badgeCorner, style.outlineWidth);
    g.setFont (AppFonts::bold (style.badgeFont));
    g.setColour (harmonicsActive ? theme.accent.withAlpha (chartEnabled ? style.badgeTextAlpha : style.badgeTextOffAlpha) : style.badgeTextOff);
    // Rounded exactly as in staticLayerKey, so the kept picture is renewed whenever the printed
    // number changes.
    g.drawText ("IMP: " + juce::String ((juce::int64) std::llround (colorImpactValue)) + "%", badge, juce::Justification::centred);
}

//==============================================================================
// Band-limit handles: the marker lines themselves, found by horizontal distance alone.

void SpectrumVisualizer::mouseMove (const juce::MouseEvent& e)
{
    if (! chartEnabled)
    {
        // Gives back the normal cursor, as the chart may have been switched off while the resize
        // cursor was showing.
        setMouseCursor (juce::MouseCursor());
        return;
    }

    const auto px = e.position.x;
    const bool nearHandle = std::abs (px - frequencyToX (bandLowHz)) <= hoverDistancePx
                            || std::abs (px - frequencyToX (bandHighHz)) <= hoverDistancePx;
    setMouseCursor (nearHandle ? juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor) : juce::MouseCursor());
}

void SpectrumVisualizer::mouseDown (const juce::MouseEvent& e)
{
    if (! chartEnabled)
    {
        dragTarget = 0;
        return;
    }

    const auto px = e.position.x;
    const auto lowDistance = std::abs (px - frequencyToX (bandLowHz));
    const auto highDistance = std::abs (px - frequencyToX (bandHighHz));

    // The target is 1 for the low limit, 2 for the high one and 0 for none. At equal distances the
    // low limit is taken.
    if (lowDistance <= pickDistancePx && lowDistance <= highDistance)
        dragTarget = 1;
    else if (highDistance <= pickDistancePx)
        dragTarget = 2;
    else
        dragTarget = 0;
}

void SpectrumVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    // A plot without width has no frequency axis to drag along.
    if (! chartEnabled || dragTarget == 0 || getPlotArea().getWidth() <= 0.0f)
        return;

    // A pointer outside the plot gives an end of the axis, so dragging past an edge moves the
    // limit as far as it may go.
    const auto hz = xToFrequency (e.position.x);

    // Only the dragged limit moves, and it keeps the minimum gap to the other one.
    if (dragTarget == 2)
        bandHighHz = hz < bandLowHz + minBandGapHz ? bandLowHz + minBandGapHz : juce::jmin (hz, maxHz);
    else if (dragTarget == 1)
        bandLowHz = hz < minHz ? minHz : juce::jmin (hz, bandHighHz - minBandGapHz);

    // The whole component, since the limit also shows in the boxes, the slots and the header's
    // text.
    repaint();
    // Reported on each drag event, also when the limit is held in place and has not changed.
    reportBandLimits();
}

void SpectrumVisualizer::mouseUp (const juce::MouseEvent&)
{
    dragTarget = 0;
}

void SpectrumVisualizer::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! chartEnabled)
        return;

    const auto px = e.position.x;
    const auto lowDistance = std::abs (px - frequencyToX (bandLowHz));
    const auto highDistance = std::abs (px - frequencyToX (bandHighHz));

    // Resets the nearer limit to its end of the axis wherever in the chart the click falls; no
    // pick distance applies. At equal distances the high limit is reset.
    if (highDistance > lowDistance)
        bandLowHz = minHz;
    else
        bandHighHz = maxHz;

    repaint();
    reportBandLimits();
}

void SpectrumVisualizer::reportBandLimits()
{
    // The callback is optional. It runs after the members are updated and receives both limits,
    // including the one that did not move.
    if (onBandLimitsChanged)
        onBandLimitsChanged (bandLowHz, bandHighHz);
}
