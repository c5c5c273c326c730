/*
 * Turns audio blocks from up to three queues into smoothed decibel spectra and per-band bar
 * levels. On each tick updateFromFifos() drains the queues through analyseBlock(), then
 * updateHarmonicsBars() weighs the delta spectrum against the output spectrum, and a repaint is
 * requested. The band edges depend on the bin width set by setSampleRate(). Switching the chart
 * off empties the queues and resets spectra and bars.
 */
#include "SpectrumVisualizer.h"

#include "processor/SpectrumFifo.h"

#include <cmath>

// Third-octave centres, each about 1.26 times the one before. The bar arrays share this index, and
// a missing entry would be filled with zero.
const std::array<float, SpectrumVisualizer::numBands> SpectrumVisualizer::isoCenters {
    25.0f, 31.5f, 40.0f, 50.0f, 63.0f, 80.0f, 100.0f, 125.0f, 160.0f, 200.0f,
    250.0f, 315.0f, 400.0f, 500.0f, 630.0f, 800.0f, 1000.0f, 1250.0f, 1600.0f, 2000.0f,
    2500.0f, 3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f
};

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
        const auto phase = juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1);
        window[(size_t) i] = 0.5f - 0.5f * std::cos (phase);
        sum += window[(size_t) i];
    }

    const auto scale = (float) ((double) fftSize / sum);
    for (auto& w : window)
        w *= scale;
}

SpectrumVisualizer::~SpectrumVisualizer() = default;

void SpectrumVisualizer::setSampleRate (double newSampleRateHz)
{
    // The negated comparison also rejects NaN. A bad rate leaves the previous bin width in place,
    // which updateHarmonicsBars() divides by.
    if (! (newSampleRateHz > 0.0) || ! std::isfinite (newSampleRateHz))
        return;

    sampleRateHz = newSampleRateHz;
    binWidthHz = (float) (newSampleRateHz / (double) fftSize);
}

void SpectrumVisualizer::analyseBlock (std::array<float, fftSize * 2>& buffer,
                                       std::vector<float>& smoothedDb) noexcept
{
    juce::FloatVectorOperations::multiply (buffer.data(), window.data(), fftSize);
    // Works in place: magnitudes replace the samples, and the transform needs the doubled buffer
    // length as working space.
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);

    for (int k = 0; k < numBins; ++k)
    {
        const auto x = buffer[(size_t) k] * 0.0009765625f;
        // "x > 0" is also false for NaN, so a corrupted block reads as the floor.
        const auto v = x > 0.0f ? juce::jmax (20.0f * std::log10 (x), floorDb) : floorDb;

        auto& s = smoothedDb[(size_t) k];
        // A rise is taken at once, while a fall closes 18 % of the gap per block: from -20 towards
        // -60 dB the next value is -27.2.
        s = v > s ? v : 0.82f * s + 0.18f * v;
    }
}

void SpectrumVisualizer::updateFromFifos()
{
    SpectrumFifo* const queues[] { inputFifo, outputFifo, colorDeltaFifo };
    // Entry q here must belong to queue q above, since the loop pairs them by index.
    std::vector<float>* const spectra[] { &smoothInputDb, &smoothOutputDb, &smoothDeltaDb };

    bool consumed = false;

    for (size_t q = 0; q < 3; ++q)
    {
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

    // Without new audio the bars hold still too, as their decay runs in updateHarmonicsBars().
    if (! consumed)
        return;

    updateHarmonicsBars();
    repaint();
}

void SpectrumVisualizer::updateHarmonicsBars() noexcept
{
    // Loudest output bin as a linear amplitude; starting at 0.0001 (-80 dB) keeps the logarithm
    // below away from zero.
    float reference = 0.0001f;
    for (auto s : smoothOutputDb)
        reference = juce::jmax (reference, std::pow (10.0f, s / 20.0f));

    const auto peakDb = 20.0f * std::log10 (reference);
    // When this is false the targets are zero, so the bars sink gradually instead of vanishing.
    const bool bandsLive = harmonicsActive && colorDriveValue > 0.1f && colorImpactValue > 0.1f;
    const auto impact = juce::jlimit (0.1f, 2.0f, colorImpactValue / 100.0f);

    for (int i = 0; i < numBands; ++i)
    {
        float target = 0.0f;

        if (bandsLive)
        {
            const auto fc = isoCenters[(size_t) i];
            // The edges are rounded outwards, so a narrow low band still covers a bin; a band
            // beyond the spectrum falls back to the last bin.
            const auto lo = juce::jlimit (0, numBins - 1, (int) std::floor (fc / bandEdgeFactor / binWidthHz));
            auto hi = juce::jmax (0, (int) std::ceil (fc * bandEdgeFactor / binWidthHz));

            if (hi >= lo)
            {
                hi = juce::jmax (lo, juce::jmin (hi, numBins - 1));

                float deltaMax = 0.0f, outputMax = 0.0f;
                for (int k = lo; k <= hi; ++k)
                {
                    deltaMax = juce::jmax (deltaMax, std::pow (10.0f, smoothDeltaDb[(size_t) k] / 20.0f));
                    outputMax = juce::jmax (outputMax, std::pow (10.0f, smoothOutputDb[(size_t) k] / 20.0f));
                }

                if (deltaMax > 0.00005f)
                {
                    // The delta set against the output less half the delta: 0.1 and 0.15 give 1 +
                    // 0.1 / 0.1 = 2, about 6 dB. The small minimum prevents a zero or negative
                    // divisor.
                    const auto rel = 20.0f * std::log10 (1.0f + deltaMax / juce::jmax (outputMax - 0.5f * deltaMax, 0.00001f));
                    // The delta set against the loudest output bin: 45 dB below it maps to 0, and
                    // 10 dB below gives 35 * 2/7 = 10, before the limit.
                    const auto lvl = juce::jlimit (0.0f, barMax,
                                                   (20.0f * std::log10 (juce::jmax (deltaMax, 0.00001f)) - peakDb + 45.0f) * 0.2857143f);
                    target = juce::jlimit (0.0f, barMax, juce::jmax (rel, lvl) * impact);
                }
            }
        }

        auto b = barLevel[i];
        // Covers 85 % of a rise but 13 % of a fall: from 0 towards 10 the bar reaches 8.5, from 10
        // towards 0 it drops to 8.7.
        b = target > b ? 0.85f * target + 0.15f * b : 0.13f * target + 0.87f * b;
        if (b < 0.05f)
            b = 0.0f;
        barLevel[i] = b;

        // Equality counts too, so the hold restarts while a bar stands at its peak. Once the hold
        // runs out, the peak sinks by 0.25 per update.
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

void SpectrumVisualizer::setChartEnabled (bool enabled)
{
    if (enabled == chartEnabled)
        return;

    chartEnabled = enabled;

    if (! enabled)
    {
        SpectrumFifo* const queues[] { inputFifo, outputFifo, colorDeltaFifo };

        // Whole blocks queued before the switch would otherwise show up as stale audio when the
        // chart comes back.
        for (size_t q = 0; q < 3; ++q)
            if (queues[q] != nullptr)
                while (queues[q]->pullBlock (fftData[q].data(), fftSize)) {}

        for (auto* spectrum : { &smoothInputDb, &smoothOutputDb, &smoothDeltaDb })
            std::fill (spectrum->begin(), spectrum->end(), disabledDb);

        // The hold counters need no reset: with both arrays at zero, the next update finds b >=
        // barPeak and restarts them.
        std::fill (std::begin (barLevel), std::end (barLevel), 0.0f);
        std::fill (std::begin (barPeak), std::end (barPeak), 0.0f);
    }

    repaint();
}

void SpectrumVisualizer::paint (juce::Graphics&)
{
    // Nothing drawn yet: the chart's drawing arrives with its painting code.
}
