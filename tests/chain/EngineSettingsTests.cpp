/*
 * Exercises the engine settings by two routes. Some tests go through a processor fixture, where a
 * parameter that has been set reaches the engine only once readParameters runs, so each change is
 * followed by that call before anything is checked. The others work on a bare CompressorEngine,
 * writing its fields and calling updateAutoMakeup by hand, which isolates the makeup calculation
 * and its cache from parameter handling. Expected coefficients and gains are recomputed in the
 * tests from times in seconds and values in dB.
 */
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"

#include <cmath>

// How the processor turns its settings into the engine's: the ballistics coefficients from the
// times and the rate, and the automatic makeup with its cache.
namespace
{
    using P = QuorvaneAudioProcessor;

    // Sets the static curve only; style, times and autoGain keep the engine's defaults until the
    // caller changes them.
    CompressorEngine engineWith (float thresholdDb, float ratio, float kneeDb)
    {
        CompressorEngine e;
        e.thresholdDb = thresholdDb;
        e.ratio = ratio;
        e.kneeDb = kneeDb;
        return e;
    }
}

TEST (Ballistics, CoefficientsFollowTheTimesAndTheirFloors)
{
    // The fast attack is 0.35 of the attack and the slow release 5 times the release: 10 ms gives
    // 3.5 ms and 100 ms gives 0.5 s. In the second row 0.035 ms and 50 ms fall under the floors.
    struct Case { float attackMs, releaseMs, fastAttackSeconds, slowReleaseSeconds; } cases[] = {
        { 10.0f, 100.0f, 0.0035f, 0.5f },
        { 0.1f, 10.0f, 0.00005f, 0.1f }, // both floors: 0.05 ms and 100 ms
        { 200.0f, 1200.0f, 0.07f, 6.0f },
    };

    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            ProcessorFixture f (rate);
            f.set (P::ID_ATTACK, c.attackMs);
            f.set (P::ID_RELEASE, c.releaseMs);
            f.readParameters();

            const auto fs = (float) rate;
            auto& e = f.engine();
            // One-pole coefficient for a time constant in samples: 10 ms at 48 kHz is 480 samples,
            // so exp(-1/480), about 0.9979.
            EXPECT_FLOAT_EQ (e.attackCoef, std::exp (-1.0f / (c.attackMs * 0.001f * fs)));
            EXPECT_FLOAT_EQ (e.releaseCoef, std::exp (-1.0f / (c.releaseMs * 0.001f * fs)));
            EXPECT_FLOAT_EQ (e.fastAttackCoef, std::exp (-1.0f / (c.fastAttackSeconds * fs)));
            EXPECT_FLOAT_EQ (e.slowReleaseCoef, std::exp (-1.0f / (c.slowReleaseSeconds * fs)));
        }
}

TEST (AutoMakeup, CompensatesTheTypicalReductionOfTheSettings)
{
    // The threshold 0 row needs its tighter tolerance, since 0.001 would be nearly as large as the
    // value expected. The first and last rows differ only in style, which accounts for 0.1555 dB.
    struct Case { const char* what; float thresholdDb, ratio, kneeDb, style, attackMs, releaseMs, expectedDb, tolerance; } cases[] = {
        { "defaults", -15.0f, 4.0f, 3.0f, 0.0f, 10.0f, 100.0f, 1.533f, 0.001f },
        { "threshold 0", 0.0f, 4.0f, 3.0f, 0.0f, 10.0f, 100.0f, 0.00125f, 0.00005f },
        { "extreme, below the 36 dB limit", -60.0f, 20.0f, 0.0f, 0.0f, 0.1f, 10.0f, 35.676f, 0.002f },
        { "OPTO adds its share", -15.0f, 4.0f, 3.0f, 1.0f, 10.0f, 100.0f, 1.6885f, 0.001f },
    };

    for (const auto& c : cases)
    {
        auto e = engineWith (c.thresholdDb, c.ratio, c.kneeDb);
        e.style = c.style;
        e.attackMs = c.attackMs;
        e.releaseMs = c.releaseMs;
        e.autoGain = true;
        e.updateAutoMakeup();
        EXPECT_NEAR (e.autoMakeupDb.load(), c.expectedDb, c.tolerance) << c.what;
        EXPECT_TRUE (e.autoMakeupValid);
    }
}

TEST (AutoMakeup, SmallSettingMovesKeepTheCachedValue)
{
    // Offsets are measured from each field's starting value, one just inside and one just outside
    // its cache tolerance.
    struct Case { const char* what; float CompressorEngine::* field; float within, beyond; } cases[] = {
        { "threshold", &CompressorEngine::thresholdDb, 0.009f, 0.011f },
        { "ratio", &CompressorEngine::ratio, 0.009f, 0.011f },
        { "knee", &CompressorEngine::kneeDb, 0.009f, 0.011f },
        { "style", &CompressorEngine::style, 0.004f, 0.006f },
        { "attack", &CompressorEngine::attackMs, 0.04f, 0.06f },
        { "release", &CompressorEngine::releaseMs, 0.5f, 0.6f },
    };

    for (const auto& c : cases)
    {
        // A fresh engine per case, so that only the field under test has moved since the value was
        // cached.
        CompressorEngine e;
        e.style = 0.5f;
        e.autoGain = true;
        e.updateAutoMakeup();
        const auto cached = e.autoMakeupDb.load();
        const auto start = e.*c.field;

        e.*c.field = start + c.within;
        e.updateAutoMakeup();
        EXPECT_EQ (e.autoMakeupDb.load(), cached) << c.what << " moved within its tolerance";

        // Measured from start again, not from the previous step. Had the small move shifted the
        // cached reference, the threshold would now be only 0.002 away and the value would stay
        // put.
        e.*c.field = start + c.beyond;
        e.updateAutoMakeup();
        EXPECT_NE (e.autoMakeupDb.load(), cached) << c.what << " moved beyond its tolerance";
    }
}

TEST (AutoMakeup, SwitchingOffReadsZeroAndOnRecomputesInTheSameBlock)
{
    ProcessorFixture f;
    f.set (P::ID_AUTO_GAIN, 1.0f);
    f.readParameters();
    EXPECT_NEAR (f.engine().autoMakeupDb.load(), 1.533f, 0.001f);
    // Decibels to linear gain, 10^(dB/20): 1.533 dB is a factor of about 1.193.
    EXPECT_NEAR (f.engine().makeupSmoother.target, std::pow (10.0f, 0.05f * 1.533f), 1.0e-4f);

    f.set (P::ID_AUTO_GAIN, 0.0f);
    f.readParameters();
    EXPECT_EQ (f.engine().autoMakeupDb.load(), 0.0f);
    // No other setting changes in this test, so clearing the flag is what forces the recomputation
    // when the switch comes back on; otherwise the 0 dB would look current.
    EXPECT_FALSE (f.engine().autoMakeupValid);
    EXPECT_EQ (f.engine().makeupSmoother.target, 1.0f);

    f.set (P::ID_AUTO_GAIN, 1.0f);
    f.readParameters();
    EXPECT_NEAR (f.engine().autoMakeupDb.load(), 1.533f, 0.001f);
}

TEST (AutoMakeup, StyleMoveIsPickedUpInTheBlockThatReadsIt)
{
    ProcessorFixture f;
    f.set (P::ID_AUTO_GAIN, 1.0f);
    f.readParameters();

    f.set (P::ID_STYLE, 1.0f);
    f.readParameters();
    EXPECT_NEAR (f.engine().autoMakeupDb.load(), 1.6885f, 0.001f) << "the OPTO value, not the cached FET one";
    EXPECT_EQ (f.engine().cachedStyle, 1.0f);
    EXPECT_FLOAT_EQ (f.engine().makeupSmoother.target, std::pow (10.0f, f.engine().autoMakeupDb.load() * 0.05f));

    // 0.005 or less is no move at all.
    f.set (P::ID_STYLE, 1.005f);
    f.readParameters();
    EXPECT_EQ (f.engine().cachedStyle, 1.0f);
}

TEST (AutoMakeup, CacheSurvivesPreparationAndRelease)
{
    ProcessorFixture f;
    f.set (P::ID_AUTO_GAIN, 1.0f);
    // Moves away from the default threshold, so a cache that fell back to the defaults would show
    // a different value.
    f.set (P::ID_THRESHOLD, -30.0f);
    f.readParameters();
    const auto value = f.engine().autoMakeupDb.load();

    f.processor.releaseResources();
    f.prepare (96000.0, 256);
    EXPECT_EQ (f.engine().autoMakeupDb.load(), value);
    EXPECT_TRUE (f.engine().autoMakeupValid);
    // Checks current rather than target: after preparation the smoother already sits at the makeup
    // gain instead of ramping towards it.
    EXPECT_FLOAT_EQ (f.engine().makeupSmoother.current, std::pow (10.0f, value * 0.05f));
}
