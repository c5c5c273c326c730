#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"

#include <cmath>

// How long a huge peak holds the gain down, as the README tells it: in FET style about the release
// time; in TUBE style (and every blend between OPTO and TUBE) the release slows down the deeper
// the gain is reduced, so seconds; with band limits on, whose filters spread a single sample out,
// longer still. A -20 dBFS 1 kHz sine below the threshold runs throughout; the peak comes at 0.5 s.
namespace
{
    using P = QuorvaneAudioProcessor;

    struct Peak
    {
        const char* name;
        float style, attackMs;
        bool bandLimits;
        int samples;     // 1: one sample of that value; more: a sine burst of that amplitude
        float level;
        float deepestDb; // the deepest gain reduction, within 10 %
        float backAfter; // seconds until the gain is back within 3 dB, within 5 %
    };

    const Peak peaks[] = {
        { "TUBE, 20 ms at +20 dBFS", 2.0f, 10.0f, false, 960, 10.0f, 23.9f, 4.34f },
        { "OPTO/TUBE blend, 20 ms at +20 dBFS", 1.5f, 10.0f, false, 960, 10.0f, 22.8f, 4.25f },
        { "FET, 20 ms at +20 dBFS", 0.0f, 10.0f, false, 960, 10.0f, 24.2f, 0.23f },
        { "TUBE, one sample beyond +600 dBFS", 2.0f, 10.0f, false, 1, 1.0e31f, 1.3f, 0.0f },
        { "TUBE, one sample beyond +600 dBFS, attack 0.1 ms", 2.0f, 0.1f, false, 1, 1.0e31f, 114.6f, 7.59f },
        { "TUBE, one sample beyond +600 dBFS, band limits", 2.0f, 10.0f, true, 1, 1.0e31f, 480.0f, 10.66f },
        { "TUBE, one sample beyond +600 dBFS, band limits, attack 0.1 ms", 2.0f, 0.1f, true, 1, 1.0e31f, 577.4f, 11.03f },
    };

    TEST (HugePeakRecovery, TubeHoldsTheGainDownForSecondsAsTheReadmeSays)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256, peakAt = 24000, total = 15 * 48000;

        for (const auto& peak : peaks)
        {
            SCOPED_TRACE (peak.name);
            ProcessorFixture f (rate, blockSize);
            f.set (P::ID_STYLE, peak.style);
            f.set (P::ID_ATTACK, peak.attackMs);
            if (peak.bandLimits)
            {
                f.set (P::ID_BAND_LOW, 100.0f);
                f.set (P::ID_BAND_HIGH, 8000.0f);
            }
            f.settleAtCurrentParameters();

            juce::AudioBuffer<float> block (2, blockSize);
            float deepest = 0.0f, backAfter = -1.0f;

            for (int start = 0; start < total; start += blockSize)
            {
                for (int n = 0; n < blockSize; ++n)
                {
                    const auto i = start + n;
                    const auto sine = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
                    auto x = 0.1f * sine;
                    if (i >= peakAt && i < peakAt + peak.samples)
                        x = peak.samples == 1 ? peak.level : peak.level * sine;
                    block.setSample (0, n, x);
                    block.setSample (1, n, x);
                }

                f.process (block);

                if (start + blockSize > peakAt)
                {
                    const float gainDb = f.engine().envDb;
                    deepest = std::max (deepest, -gainDb);
                    if (gainDb < -3.0f)
                        backAfter = -1.0f;
                    else if (backAfter < 0.0f)
                        backAfter = (float) ((start + blockSize - peakAt) / rate);
                }
            }

            EXPECT_NEAR (deepest, peak.deepestDb, 0.1f * peak.deepestDb);
            ASSERT_GE (backAfter, 0.0f) << "not back within 3 dB in " << (total - peakAt) / rate << " s";
            EXPECT_NEAR (backAfter, peak.backAfter, std::max (0.05f * peak.backAfter, 0.011f));
        }
    }
}
