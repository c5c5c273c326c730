/*
 * Drives the spectrum chart by hand: a test pushes known signals into the input, output and delta
 * queues, calls updateFromFifos and reads the chart's state. Whole blocks of fftSize samples are
 * taken from the queues, analysed and folded into smoothed decibel spectra; output and delta
 * together set the harmonics bars, whose peaks hold and then fall. The tests pin the smoothing and
 * decay constants, so a change to one of those has to be made here as well. The last tests time
 * the update.
 */
#include <gtest/gtest.h>

#include "RepaintProbe.h"
#include "editor/controls/chart/SpectrumVisualizer.h"
#include "processor/SpectrumFifo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

namespace
{
    constexpr int blockSize = SpectrumVisualizer::fftSize;
    constexpr int bandAt1k = 16;

    // The phase starts from zero on each call, so equal arguments queue identical blocks. Two
    // calls join into one continuous tone only if numSamples holds whole cycles. The default
    // length fills exactly one analysis block.
    void pushSine (SpectrumFifo& q, double frequencyHz, double sampleRate, float amplitude, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> b (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            b.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate));
        q.pushBlock (b, numSamples);
    }

    void pushSilence (SpectrumFifo& q, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> b (1, numSamples);
        b.clear();
        q.pushBlock (b, numSamples);
    }

    // On a tie max_element gives the first bin, so a flat spectrum reports 0.
    int loudestBin (const std::vector<float>& spectrum)
    {
        return (int) std::distance (spectrum.begin(), std::max_element (spectrum.begin(), spectrum.end()));
    }

    int loudestBand (const SpectrumVisualizer& v)
    {
        return (int) std::distance (std::begin (v.barLevel), std::max_element (std::begin (v.barLevel), std::end (v.barLevel)));
    }

    // As a base class the queues are constructed before the chart that points at them and
    // destroyed after it.
    struct Queues
    {
        SpectrumFifo input, output, delta;
    };

    struct Chart : Queues
    {
        SpectrumVisualizer chart { &input, &output, &delta };
    };
}

// --- Frequencies: the chart must show a tone where it is, whatever rate the host runs at ---------

class AnalysisAtHostRate : public ::testing::TestWithParam<double> {};

TEST_P (AnalysisAtHostRate, AOneKilohertzToneShowsAtOneKilohertz)
{
    const auto rate = GetParam();
    Chart c;
    c.chart.setSampleRate (rate);

    pushSine (c.input, 1000.0, rate, 0.5f);
    c.chart.updateFromFifos();

    const auto binWidth = rate / blockSize;
    EXPECT_FLOAT_EQ (c.chart.getBinWidthHz(), (float) binWidth);
    const auto peakHz = loudestBin (c.chart.smoothInputDb) * binWidth;
    // A tone between two bins shows in the nearer one, so the error is at most half a bin. At
    // 44100 Hz a bin is 21.53 Hz wide and 1000 Hz lies at 46.44, so bin 46 at 990.5 Hz wins; at
    // 96000 Hz it is bin 21 at 984.4 Hz.
    EXPECT_NEAR (peakHz, 1000.0, binWidth / 2.0) << "at " << rate << " Hz";
}

TEST_P (AnalysisAtHostRate, AOneKilohertzColourationLightsTheOneKilohertzBar)
{
    const auto rate = GetParam();
    Chart c;
    c.chart.setSampleRate (rate);

    pushSine (c.output, 1000.0, rate, 0.5f);
    // A tenth of the output is 20 dB below it, well above the -45 dB from which a bar starts to
    // rise. The band must be the same at each rate although the bin is not.
    pushSine (c.delta, 1000.0, rate, 0.05f);
    c.chart.updateFromFifos();

    EXPECT_EQ (loudestBand (c.chart), bandAt1k) << "at " << rate << " Hz";
    EXPECT_GT (c.chart.barLevel[bandAt1k], 0.0f);
}

INSTANTIATE_TEST_SUITE_P (CommonHostRates, AnalysisAtHostRate, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (SpectrumAnalysis, BinWidthFollowsOnlyUsableRates)
{
    Chart c;
    EXPECT_FLOAT_EQ (c.chart.getBinWidthHz(), 21.533203125f);

    // Zero, negative, not-a-number and infinite rates would give a useless bin width; each is
    // ignored and the rate in use stays.
    for (auto bad : { 0.0, -48000.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        c.chart.setSampleRate (bad);
        EXPECT_DOUBLE_EQ (c.chart.getSampleRate(), 44100.0);
    }

    c.chart.setSampleRate (96000.0);
    EXPECT_FLOAT_EQ (c.chart.getBinWidthHz(), 46.875f);
}

// --- Levels and smoothing -------------------------------------------------------------------------

TEST (SpectrumAnalysis, AFullScaleSineOnABinReadsZeroDecibels)
{
    Chart c;
    // Exactly 100 cycles fit into the block, at about 2153.3 Hz, so the tone sits in the centre of
    // bin 100 and no level is lost between neighbouring bins.
    pushSine (c.input, 100.0 * 44100.0 / blockSize, 44100.0, 1.0f);
    c.chart.updateFromFifos();

    EXPECT_EQ (loudestBin (c.chart.smoothInputDb), 100);
    EXPECT_NEAR (c.chart.smoothInputDb[100], 0.0f, 0.05f);
}

TEST (SpectrumAnalysis, SilenceReadsTheFloorAndLevelsFallSmoothly)
{
    Chart c;
    std::fill (c.chart.smoothInputDb.begin(), c.chart.smoothInputDb.end(), -20.0f);

    pushSilence (c.input);
    c.chart.updateFromFifos();
    // A falling level is blended: 0.82 * -20 + 0.18 * -100 = -34.4.
    for (auto s : c.chart.smoothInputDb)
        ASSERT_NEAR (s, -34.4f, 1.0e-4f);

    // From the -100 dB start a silent block changes nothing.
    for (auto s : c.chart.smoothOutputDb)
        ASSERT_EQ (s, -100.0f);
}

TEST (SpectrumAnalysis, ALouderBlockRisesAtOnce)
{
    Chart c;
    pushSine (c.input, 1000.0, 44100.0, 0.5f);
    c.chart.updateFromFifos();
    const auto first = c.chart.smoothInputDb;

    // Same block again: the smoothed value equals the new one, not a blend.
    pushSine (c.input, 1000.0, 44100.0, 0.5f);
    c.chart.updateFromFifos();
    EXPECT_FLOAT_EQ (c.chart.smoothInputDb[46], first[46]);
    // Reached from -100 in a single step. With the blend used for falling levels the bin would
    // still be below -80 after the first block.
    EXPECT_GT (first[46], -10.0f);
}

TEST (SpectrumAnalysis, ABacklogIsDrainedBlockByBlockInOneTick)
{
    Chart c;
    RepaintProbe probe (c.chart);
    std::fill (c.chart.smoothDeltaDb.begin(), c.chart.smoothDeltaDb.end(), -20.0f);

    pushSilence (c.delta, 3 * blockSize + 100);
    c.chart.updateFromFifos();

    // Three smoothing steps towards -100 from -20.
    const auto expected = ((-20.0f * 0.82f - 18.0f) * 0.82f - 18.0f) * 0.82f - 18.0f;
    // The steps run -34.4, -46.208 and -55.89056; the second check ties the formula to that worked
    // number.
    EXPECT_NEAR (c.chart.smoothDeltaDb[0], expected, 1.0e-3f);
    EXPECT_NEAR (expected, -55.89056f, 1.0e-3f);
    EXPECT_EQ (c.delta.getNumReady(), 100) << "a partial block stays queued";
    EXPECT_EQ (probe.takeCount(), 1) << "one repaint per tick, not per block";
}

TEST (SpectrumAnalysis, NoWholeBlockFreezesTheChartWithoutRepainting)
{
    Chart c;
    RepaintProbe probe (c.chart);
    // Values that an analysed block would change, so they show that bars, peaks and hold counters
    // stand still as well.
    c.chart.barLevel[3] = 5.0f;
    c.chart.barPeak[3] = 6.0f;
    c.chart.barHoldTicks[3] = 2;

    pushSine (c.input, 1000.0, 44100.0, 0.5f, blockSize - 1);
    pushSine (c.output, 1000.0, 44100.0, 0.5f, blockSize - 1);
    c.chart.updateFromFifos();

    EXPECT_EQ (probe.takeCount(), 0);
    EXPECT_EQ (c.input.getNumReady(), blockSize - 1);
    EXPECT_EQ (c.chart.smoothInputDb[46], -100.0f);
    EXPECT_EQ (c.chart.barLevel[3], 5.0f);
    EXPECT_EQ (c.chart.barPeak[3], 6.0f);
    EXPECT_EQ (c.chart.barHoldTicks[3], 2);
}

// --- Harmonics bars -----------------------------------------------------------------------------

TEST (HarmonicsBars, SwitchedOffColourationLetsBarsFallAndPeaksHoldThenDrop)
{
    Chart c;
    c.chart.harmonicsActive = false;
    for (int i = 0; i < SpectrumVisualizer::numBands; ++i)
    {
        c.chart.barLevel[i] = 12.0f;
        c.chart.barPeak[i] = 12.0f;
        c.chart.barHoldTicks[i] = 28;
    }

    float expectedBar = 12.0f;
    for (int tick = 1; tick <= 31; ++tick)
    {
        // A tick without a whole block freezes the bars, so each tick needs one; silence on the
        // input alone is enough.
        pushSilence (c.input);
        c.chart.updateFromFifos();

        expectedBar *= 0.87f;
        // The peak stays for 28 ticks while its counter runs down, then loses 0.25 a tick: 11.75
        // at tick 29, 11.25 at tick 31.
        const auto expectedPeak = tick <= 28 ? 12.0f : 12.0f - 0.25f * (float) (tick - 28);

        for (int i = 0; i < SpectrumVisualizer::numBands; ++i)
        {
            ASSERT_NEAR (c.chart.barLevel[i], expectedBar, 1.0e-4f) << "tick " << tick;
            ASSERT_FLOAT_EQ (c.chart.barPeak[i], expectedPeak) << "tick " << tick;
        }
    }

    // About 0.16, still above the 0.05 at which a bar snaps to zero, so plain decay holds for the
    // whole run.
    EXPECT_NEAR (c.chart.barLevel[0], 12.0f * std::pow (0.87f, 31.0f), 1.0e-4f);
}

TEST (HarmonicsBars, ABarBelowOneTwentiethSnapsToZero)
{
    Chart c;
    c.chart.harmonicsActive = false;
    c.chart.barLevel[0] = 0.057f;  // 0.87 x 0.057 = 0.0496
    c.chart.barLevel[1] = 0.058f;  // 0.87 x 0.058 = 0.0505

    pushSilence (c.input);
    c.chart.updateFromFifos();
    // Both bars start above 0.05, so the limit is applied to the level after the decay, not before
    // it.
    EXPECT_EQ (c.chart.barLevel[0], 0.0f);
    EXPECT_NEAR (c.chart.barLevel[1], 0.05046f, 1.0e-5f);
}

// A colour contribution 40 dB under the output at the output's loudest bin gives the 1 kHz band
// the target (-40 + 45) x 2/7 = 1.4286 before the impact scaling; the bar attacks with 0.85.
struct ImpactCase { float impactPercent; float driveValue; float expectedTarget; };

class HarmonicsImpact : public ::testing::TestWithParam<ImpactCase> {};

TEST_P (HarmonicsImpact, ImpactScalesTheBarsWithinItsLimits)
{
    const auto p = GetParam();
    Chart c;
    c.chart.colorImpactValue = p.impactPercent;
    c.chart.colorDriveValue = p.driveValue;

    pushSine (c.output, 1000.0, 44100.0, 0.5f);
    pushSine (c.delta, 1000.0, 44100.0, 0.005f);
    c.chart.updateFromFifos();

    // One tick from zero reaches 0.85 of the target: 1.428571 gives 1.2143. A result under 0.05 is
    // expected as zero, by the same snapping rule as for falling bars.
    const auto expectedBar = p.expectedTarget * 0.85f >= 0.05f ? p.expectedTarget * 0.85f : 0.0f;
    EXPECT_NEAR (c.chart.barLevel[bandAt1k], expectedBar, 2.0e-3f);
    EXPECT_FLOAT_EQ (c.chart.barPeak[bandAt1k], c.chart.barLevel[bandAt1k]);
    // A bar that stays at zero does not rise, so its hold counter is left unchecked.
    if (expectedBar > 0.0f)
    {
        EXPECT_EQ (c.chart.barHoldTicks[bandAt1k], 28);
    }
}

// The factor is impact / 100, kept between 0.1 and 2. The last two rows need a real off state: the
// 0.1 floor alone would give a target of 0.142857 and a bar of 0.1214.
INSTANTIATE_TEST_SUITE_P (ImpactAndDrive, HarmonicsImpact, ::testing::Values (
    ImpactCase { 100.0f, 25.0f, 1.428571f },
    ImpactCase { 50.0f, 25.0f, 0.714286f },
    ImpactCase { 5.0f, 25.0f, 0.142857f },     // held at the 0.1 floor, not 0.05
    ImpactCase { 300.0f, 25.0f, 2.857143f },   // held at 2
    ImpactCase { 0.1f, 25.0f, 0.0f },          // impact off
    ImpactCase { 100.0f, 0.1f, 0.0f }));       // drive off

TEST (HarmonicsBars, BarsAttackTowardsTheirTargetAndPeaksFollowUpwards)
{
    Chart c;
    float expected = 0.0f;
    for (int tick = 0; tick < 3; ++tick)
    {
        pushSine (c.output, 1000.0, 44100.0, 0.5f);
        pushSine (c.delta, 1000.0, 44100.0, 0.005f);
        c.chart.updateFromFifos();
        // The bar runs 1.2143, 1.3964, 1.4237: the distance to the target shrinks to 15 % each
        // tick, and as the bar keeps rising the peak stays equal to it.
        expected = 0.85f * 1.428571f + 0.15f * expected;
        EXPECT_NEAR (c.chart.barLevel[bandAt1k], expected, 2.0e-3f);
        EXPECT_FLOAT_EQ (c.chart.barPeak[bandAt1k], c.chart.barLevel[bandAt1k]);
    }
}

TEST (HarmonicsBars, InactiveColourationGivesNoBars)
{
    Chart c;
    c.chart.harmonicsActive = false;
    pushSine (c.output, 1000.0, 44100.0, 0.5f);
    // The same tones light the 1 kHz bar in the host rate tests, so the zeros come from the switch
    // and not from a quiet signal.
    pushSine (c.delta, 1000.0, 44100.0, 0.05f);
    c.chart.updateFromFifos();
    for (auto b : c.chart.barLevel)
        EXPECT_EQ (b, 0.0f);
}

// --- Switching the chart --------------------------------------------------------------------------

TEST (ChartSwitch, SwitchingOffDropsQueuedBlocksAndResetsTheDisplayTo64dB)
{
    Chart c;
    RepaintProbe probe (c.chart);
    pushSine (c.input, 1000.0, 44100.0, 0.5f);
    pushSine (c.output, 1000.0, 44100.0, 0.5f);
    pushSine (c.delta, 1000.0, 44100.0, 0.05f);
    c.chart.updateFromFifos();
    probe.takeCount();
    ASSERT_GT (c.chart.barLevel[bandAt1k], 0.0f);
    const auto hold = c.chart.barHoldTicks[bandAt1k];

    // Whole blocks are thrown away and remainders stay: 4106 samples leave 10, 2048 leave none,
    // and 5 are too few to drop.
    pushSilence (c.input, 2 * blockSize + 10);
    pushSilence (c.output, blockSize);
    pushSilence (c.delta, 5);

    c.chart.setChartEnabled (false);
    EXPECT_FALSE (c.chart.chartEnabled);
    EXPECT_EQ (probe.takeCount(), 1);
    EXPECT_EQ (c.input.getNumReady(), 10);
    EXPECT_EQ (c.output.getNumReady(), 0);
    EXPECT_EQ (c.delta.getNumReady(), 5);

    // Switching off resets to -64, not to the -100 a new chart starts from.
    for (auto* spectrum : { &c.chart.smoothInputDb, &c.chart.smoothOutputDb, &c.chart.smoothDeltaDb })
        for (auto s : *spectrum)
            ASSERT_EQ (s, -64.0f);
    for (int i = 0; i < SpectrumVisualizer::numBands; ++i)
    {
        EXPECT_EQ (c.chart.barLevel[i], 0.0f);
        EXPECT_EQ (c.chart.barPeak[i], 0.0f);
    }
    EXPECT_EQ (c.chart.barHoldTicks[bandAt1k], hold) << "hold counters keep running";

    c.chart.setChartEnabled (false);
    EXPECT_EQ (probe.takeCount(), 0) << "a repeated switch changes nothing";

    c.chart.setChartEnabled (true);
    EXPECT_TRUE (c.chart.chartEnabled);
    EXPECT_EQ (probe.takeCount(), 1);
    EXPECT_EQ (c.chart.smoothInputDb[46], -64.0f) << "switching on clears nothing";
}

TEST (ChartSwitch, SwitchingOnWhenAlreadyOnDoesNothing)
{
    Chart c;
    RepaintProbe probe (c.chart);
    pushSilence (c.input);
    c.chart.setChartEnabled (true);
    EXPECT_EQ (probe.takeCount(), 0);
    // The queued block survives, since a call that changes nothing must not drain the queues.
    EXPECT_EQ (c.input.getNumReady(), blockSize);
}

// --- Cost -----------------------------------------------------------------------------------------

TEST (SpectrumAnalysisCost, ThreeQueuedBlocksPerQueueFitEasilyIntoOneTimerTick)
{
    Chart c;
    juce::Random random (7);
    juce::AudioBuffer<float> noise (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    std::vector<double> micros;
    for (int run = 0; run < 200; ++run)
    {
        for (auto* q : { &c.input, &c.output, &c.delta })
            for (int b = 0; b < 3; ++b)
                q->pushBlock (noise, blockSize);

        const auto start = std::chrono::steady_clock::now();
        c.chart.updateFromFifos();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        // Empty queues prove that the timed call worked through all nine blocks.
        ASSERT_EQ (c.input.getNumReady() + c.output.getNumReady() + c.delta.getNumReady(), 0);
    }

    std::sort (micros.begin(), micros.end());
    // The median discounts the odd run that the system interrupted; the limit of 16000 is 16 ms.
    const auto median = micros[micros.size() / 2];
    std::cout << "updateFromFifos, 3 x 3 blocks of 2048: min " << micros.front() << " us, median " << median
              << " us, max " << micros.back() << " us" << std::endl;
    RecordProperty ("medianMicroseconds", (int) median);
    EXPECT_LT (median, 16000.0);
}

// Tails of reverb and release fade through numbers too small to be normal floats, where each
// operation on them costs a processor many times a normal one. The chart reads such a tail as the
// floor (it lies some 600 dB below it) at no more cost than noise, and the caller's (the host's
// message thread's) floating-point mode is left as it was.
TEST (SpectrumAnalysisCost, ATailFadingBelowTheNormalNumbersCostsNoMoreThanNoiseAndReadsTheFloor)
{
    juce::Random random (11);
    const auto blockOf = [&] (float amplitude)
    {
        juce::AudioBuffer<float> b (1, blockSize);
        for (int i = 0; i < blockSize; ++i)
            b.setSample (0, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
        return b;
    };
    const auto noise = blockOf (0.5f);
    std::vector<juce::AudioBuffer<float>> tail;
    // Normal floats end near 1.18e-38, so the five blocks run from just above that limit to well
    // below it, like a fading tail.
    for (const auto amplitude : { 1.0e-36f, 1.0e-37f, 1.0e-38f, 1.0e-39f, 1.0e-40f })
        tail.push_back (blockOf (amplitude));

    // The two charts take turns, so that whatever else the machine does weighs on both alike.
    Chart noisy, fading;
    std::vector<double> noiseMicros, tailMicros;
    const auto timeUpdate = [] (Chart& c, const std::vector<const juce::AudioBuffer<float>*>& blocks, std::vector<double>& micros)
    {
        for (auto* q : { &c.input, &c.output, &c.delta })
            for (auto* b : blocks)
                q->pushBlock (*b, blockSize);

        const auto start = std::chrono::steady_clock::now();
        c.chart.updateFromFifos();
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    };

    std::vector<const juce::AudioBuffer<float>*> tailBlocks;
    for (const auto& b : tail)
        tailBlocks.push_back (&b);
    for (int run = 0; run < 60; ++run)
    {
        // The one noise block is queued five times, to match the number of tail blocks per queue.
        timeUpdate (noisy, std::vector<const juce::AudioBuffer<float>*> (tail.size(), &noise), noiseMicros);
        timeUpdate (fading, tailBlocks, tailMicros);
    }
    const auto median = [] (std::vector<double> v) { std::sort (v.begin(), v.end()); return v[v.size() / 2]; };

    // Such numbers still work as before here: nothing is flushed to zero outside the analysis.
    volatile float tiny = 1.0e-39f;
    EXPECT_NE (tiny * 0.5f, 0.0f);

    std::cout << "updateFromFifos, 3 x 5 blocks, medians: noise " << median (noiseMicros) << " us, a tail below the normal numbers "
              << median (tailMicros) << " us" << std::endl;
    // Measured: the tail about 0.7 times the noise, and 1.6 to 2 times without reading it as zeros.
    EXPECT_LT (median (tailMicros), 1.3 * median (noiseMicros));

    // Fed the same number of blocks of true zeros, this chart has to end with exactly equal
    // spectra, which shows that the tail reads as silence.
    Chart silent;
    for (int run = 0; run < 60; ++run)
    {
        for (auto* q : { &silent.input, &silent.output, &silent.delta })
            for (size_t b = 0; b < tail.size(); ++b)
                pushSilence (*q);
        silent.chart.updateFromFifos();
    }
    EXPECT_EQ (fading.chart.smoothInputDb, silent.chart.smoothInputDb);
    EXPECT_EQ (fading.chart.smoothOutputDb, silent.chart.smoothOutputDb);
    EXPECT_EQ (fading.chart.smoothDeltaDb, silent.chart.smoothDeltaDb);
}
