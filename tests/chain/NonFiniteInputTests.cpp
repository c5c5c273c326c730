#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "helpers/SignalGenerators.h"

#include <limits>

namespace
{
    using P = QuorvaneAudioProcessor;
    namespace sg = SignalGenerators;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    void configure (ProcessorFixture& f, bool bandLimits)
    {
        f.set (P::ID_COLOR_ENABLE, 1.0f);
        f.set (P::ID_COLOR_DRIVE, 60.0f);
        f.set (P::ID_COLOR_TONE, 20.0f);
        f.set (P::ID_THRESHOLD, -25.0f);
        f.set (P::ID_BAND_LOW, bandLimits ? 80.0f : 20.0f);
        f.set (P::ID_BAND_HIGH, bandLimits ? 12000.0f : 20000.0f);
    }

    bool allFinite (const juce::AudioBuffer<float>& b, int start, int n)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start; i < start + n; ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
        return true;
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start)
    {
        float d = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = start; i < a.getNumSamples(); ++i)
                d = std::max (d, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return d;
    }
}

// Hosts and upstream plug-ins do send NaN and infinity. One such block must not silence the
// plug-in until the host prepares it again.
TEST (NonFiniteInput, OutputRecoversWithinOneBlockAndBehavesNormallyWithinFiftyMilliseconds)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; float bad; bool bandLimits; bool bothChannels; } cases[] = {
        { "NaN, full band", nan, false, true },
        { "NaN, band limits", nan, true, true },
        { "NaN in one channel, band limits", nan, true, false },
        { "+inf, full band", inf, false, true },
        { "+inf, band limits", inf, true, true },
        { "-inf in one channel, band limits", -inf, true, false },
    };

    const auto before = sg::programme (2, blockSize * 40, rate, 31);
    const auto after = sg::programme (2, blockSize * 20, rate, 32);

    for (const auto& c : cases)
    {
        ProcessorFixture hit (rate, blockSize);
        configure (hit, c.bandLimits);
        hit.run (before, blockSize);

        auto bad = sg::programme (2, blockSize, rate, 33);
        bad.setSample (0, 100, c.bad);
        if (c.bothChannels)
            bad.setSample (1, 100, c.bad);
        hit.process (bad);

        const auto out = hit.run (after, blockSize);
        EXPECT_TRUE (allFinite (out, 0, blockSize)) << c.what << ": the first finite block";
        EXPECT_TRUE (allFinite (out, 0, out.getNumSamples())) << c.what;
        EXPECT_TRUE (std::isfinite (hit.engine().envDb)) << c.what;
        EXPECT_TRUE (std::isfinite (hit.engine().inputPeak.load()) && std::isfinite (hit.engine().outputPeak.load())
                     && std::isfinite (hit.engine().grMeterDb.load())) << c.what;

        const auto fiftyMs = (int) (0.05 * rate);

        // A fresh instance with the same settings, fed the same finite audio: it differs at first
        // only while its own envelope settles.
        ProcessorFixture fresh (rate, blockSize);
        configure (fresh, c.bandLimits);
        fresh.settleAtCurrentParameters();
        EXPECT_LT (largestDifference (out, fresh.run (after, blockSize), fiftyMs), 0.01f) << c.what;

        // An instance that met silence where the bad samples were: the same history otherwise.
        // After infinity the envelope restarts from rest, so it still converges at 50 ms (-54 dB).
        ProcessorFixture undisturbed (rate, blockSize);
        configure (undisturbed, c.bandLimits);
        undisturbed.run (before, blockSize);
        auto silenced = sg::programme (2, blockSize, rate, 33);
        silenced.setSample (0, 100, 0.0f);
        if (c.bothChannels)
            silenced.setSample (1, 100, 0.0f);
        undisturbed.process (silenced);
        EXPECT_LT (largestDifference (out, undisturbed.run (after, blockSize), fiftyMs), 2.0e-3f) << c.what;
    }
}

// The mend must not touch finite audio: levels far beyond full scale pass exactly as they came
// when nothing is set to change them.
TEST (NonFiniteInput, FiniteLevelsFarAboveFullScaleAreNeitherClippedNorMuted)
{
    for (auto level : { 1.0f, 50.0f, 1.0e6f, 1.0e30f })
    {
        ProcessorFixture f (rate, blockSize);
        f.set (P::ID_RATIO, 1.0f);
        f.set (P::ID_COLOR_ENABLE, 0.0f);
        const auto in = sg::sine (2, blockSize * 4, rate, 440.0, level);
        const auto out = f.run (in, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << "level " << level << " sample " << i;
    }
}
