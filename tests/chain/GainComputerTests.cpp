#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/CompressorEngine.h"

namespace
{
    using P = QuorvaneAudioProcessor;

    CompressorEngine engineWith (float thresholdDb, float ratio, float kneeDb)
    {
        CompressorEngine e;
        e.thresholdDb = thresholdDb;
        e.ratio = ratio;
        e.kneeDb = kneeDb;
        return e;
    }
}

TEST (StyleBlend, WeightsFollowTheCircuitPositionsAndAlwaysSumToOne)
{
    struct Case { float style, fet, opto, tube; } cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.5f, 0.0f }, { 1.0f, 0.0f, 1.0f, 0.0f },
        { 1.5f, 0.0f, 0.5f, 0.5f }, { 2.0f, 0.0f, 0.0f, 1.0f }, { 0.25f, 0.75f, 0.25f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto w = StyleWeights::fromStyle (c.style);
        EXPECT_FLOAT_EQ (w.fet, c.fet) << "style " << c.style;
        EXPECT_FLOAT_EQ (w.opto, c.opto) << "style " << c.style;
        EXPECT_FLOAT_EQ (w.tube, c.tube) << "style " << c.style;
    }

    for (int i = 0; i <= 200; ++i)
    {
        const auto w = StyleWeights::fromStyle ((float) i * 0.01f);
        EXPECT_NEAR (w.fet + w.opto + w.tube, 1.0f, 1.0e-6f);
        EXPECT_EQ (w.fet * w.tube, 0.0f) << "FET and TUBE never mix";
    }
}

TEST (GainComputer, KneeWidthFollowsTheStyle)
{
    // Nominal knee 6 dB; the blend narrows (FET) or widens (OPTO, TUBE) it.
    struct Case { float style, widthDb; } cases[] = {
        { 0.0f, 4.5f }, { 0.5f, 5.7f }, { 1.0f, 6.9f }, { 1.5f, 7.95f }, { 2.0f, 9.0f },
    };

    auto e = engineWith (-20.0f, 4.0f, 6.0f);

    for (const auto& c : cases)
    {
        const auto w = StyleWeights::fromStyle (c.style);
        const auto half = c.widthDb / 2.0f;

        EXPECT_EQ (e.gainChangeDb (-20.0f - half - 0.01f, w), 0.0f) << "below the knee, style " << c.style;
        EXPECT_LT (e.gainChangeDb (-20.0f - half + 0.05f, w), 0.0f) << "inside the knee, style " << c.style;

        // Above the knee the curve is the straight line of the (effective) ratio.
        const auto over = half + 0.05f;
        const auto effectiveRatio = 4.0f + 0.25f * w.tube * over;
        EXPECT_NEAR (e.gainChangeDb (-20.0f + over, w), (1.0f / effectiveRatio - 1.0f) * over, 1.0e-5f)
            << "above the knee, style " << c.style;
    }
}

TEST (GainComputer, StaticCurveMatchesTheKneeAndRatioAtListedLevels)
{
    struct Case { const char* what; float thresholdDb, ratio, kneeDb, style, levelDb, expectedDb; } cases[] = {
        // Soft knee, defaults (FET: knee 2.25 dB wide, edges at -16.125 and -13.875).
        { "far below", -15.0f, 4.0f, 3.0f, 0.0f, -40.0f, 0.0f },
        { "lower knee edge", -15.0f, 4.0f, 3.0f, 0.0f, -16.125f, 0.0f },
        { "at the threshold", -15.0f, 4.0f, 3.0f, 0.0f, -15.0f, -0.2109375f },
        { "upper knee edge", -15.0f, 4.0f, 3.0f, 0.0f, -13.875f, -0.84375f },
        { "10 dB over", -15.0f, 4.0f, 3.0f, 0.0f, -5.0f, -7.5f },
        { "full scale", -15.0f, 4.0f, 3.0f, 0.0f, 0.0f, -11.25f },
        // Knee 6 dB, pure FET: at the threshold slope x 2.25^2 / 9.
        { "FET knee 6 at threshold", -20.0f, 4.0f, 6.0f, 0.0f, -20.0f, -0.75f * 2.25f * 2.25f / 9.0f },
        // Hard knee: nothing at the threshold itself.
        { "hard knee at threshold", -15.0f, 4.0f, 0.0f, 0.0f, -15.0f, 0.0f },
        { "hard knee just over", -15.0f, 4.0f, 0.0f, 0.0f, -14.0f, -0.75f },
        { "hard knee 20:1", -30.0f, 20.0f, 0.0f, 1.0f, -10.0f, -19.0f },
        // A weighted width of 0.001 dB or less is a hard knee too.
        { "tiny knee is hard", -15.0f, 4.0f, 0.0012f, 0.0f, -15.0f, 0.0f },
        // TUBE: the ratio grows by 0.25 per dB over the threshold.
        { "TUBE 10 dB over", -20.0f, 4.0f, 0.0f, 2.0f, -10.0f, (1.0f / 6.5f - 1.0f) * 10.0f },
        { "OPTO/TUBE 10 dB over", -20.0f, 4.0f, 3.0f, 1.5f, -10.0f, (1.0f / 5.25f - 1.0f) * 10.0f },
        // Ratio 1 leaves every level alone (without TUBE's growth).
        { "ratio 1", -40.0f, 1.0f, 3.0f, 0.5f, 0.0f, 0.0f },
        { "silence", -60.0f, 20.0f, 20.0f, 2.0f, -100.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto e = engineWith (c.thresholdDb, c.ratio, c.kneeDb);
        EXPECT_NEAR (e.gainChangeDb (c.levelDb, StyleWeights::fromStyle (c.style)), c.expectedDb, 1.0e-5f) << c.what;
    }
}

TEST (GainComputer, CurveIsContinuousAndNeverRisesWithLevel)
{
    for (auto style : { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f })
        for (auto kneeDb : { 0.0f, 3.0f, 12.0f, 20.0f })
        {
            auto e = engineWith (-24.0f, 6.0f, kneeDb);
            const auto w = StyleWeights::fromStyle (style);
            auto previous = e.gainChangeDb (-60.0f, w);

            for (float level = -60.0f; level <= 0.0f; level += 0.01f)
            {
                const auto g = e.gainChangeDb (level, w);
                EXPECT_LE (g, previous + 1.0e-5f) << "style " << style << " knee " << kneeDb << " at " << level;
                EXPECT_LT (std::abs (g - previous), 0.02f) << "jump at " << level;
                previous = g;
            }
        }
}

TEST (Ballistics, EachCircuitPicksItsAttackAndReleaseCoefficient)
{
    constexpr float attack = 0.9f, fastAttack = 0.5f, release = 0.99f, slowRelease = 0.999f;

    struct Case { const char* what; float style, envDb, targetDb, coefficient; } cases[] = {
        { "FET attack is the fast attack", 0.0f, 0.0f, -10.0f, fastAttack },
        { "OPTO attack", 1.0f, 0.0f, -10.0f, attack },
        { "TUBE attack", 2.0f, 0.0f, -10.0f, attack },
        { "FET/OPTO attack blends", 0.5f, 0.0f, -10.0f, 0.5f * attack + 0.5f * fastAttack },
        { "FET release", 0.0f, -10.0f, 0.0f, release },
        { "OPTO release from deep reduction", 1.0f, -10.0f, -2.0f, release },
        { "OPTO release within 0.001 dB of 0", 1.0f, -0.0004f, 0.0f, 0.6f * slowRelease + 0.4f * release },
        { "TUBE release at -9 dB is 1 % slower", 2.0f, -9.0f, 0.0f, release * 1.01f },
        { "TUBE release at -18 dB is limited below 1", 2.0f, -18.0f, 0.0f, 0.99999f },
    };

    for (const auto& c : cases)
    {
        CompressorEngine e;
        e.attackCoef = attack;
        e.fastAttackCoef = fastAttack;
        e.releaseCoef = c.style == 2.0f && c.envDb <= -18.0f ? 0.999f : release; // 0.999 x 1.02 exceeds 1
        e.slowReleaseCoef = slowRelease;
        e.envDb = c.envDb;

        e.applyBallistics (c.targetDb, StyleWeights::fromStyle (c.style));

        const auto expected = c.coefficient * c.envDb + (1.0f - c.coefficient) * c.targetDb;
        EXPECT_NEAR (e.envDb, expected, 1.0e-6f + 1.0e-5f * std::abs (c.envDb - c.targetDb)) << c.what;
    }
}

TEST (Ballistics, CoefficientsFollowTheTimesAndTheirFloors)
{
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
            EXPECT_FLOAT_EQ (e.attackCoef, std::exp (-1.0f / (c.attackMs * 0.001f * fs)));
            EXPECT_FLOAT_EQ (e.releaseCoef, std::exp (-1.0f / (c.releaseMs * 0.001f * fs)));
            EXPECT_FLOAT_EQ (e.fastAttackCoef, std::exp (-1.0f / (c.fastAttackSeconds * fs)));
            EXPECT_FLOAT_EQ (e.slowReleaseCoef, std::exp (-1.0f / (c.slowReleaseSeconds * fs)));
        }
}

TEST (AutoMakeup, CompensatesTheTypicalReductionOfTheSettings)
{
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
        CompressorEngine e;
        e.style = 0.5f;
        e.autoGain = true;
        e.updateAutoMakeup();
        const auto cached = e.autoMakeupDb.load();
        const auto start = e.*c.field;

        e.*c.field = start + c.within;
        e.updateAutoMakeup();
        EXPECT_EQ (e.autoMakeupDb.load(), cached) << c.what << " moved within its tolerance";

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
    EXPECT_NEAR (f.engine().makeupSmoother.target, std::pow (10.0f, 0.05f * 1.533f), 1.0e-4f);

    f.set (P::ID_AUTO_GAIN, 0.0f);
    f.readParameters();
    EXPECT_EQ (f.engine().autoMakeupDb.load(), 0.0f);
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
    f.set (P::ID_THRESHOLD, -30.0f);
    f.readParameters();
    const auto value = f.engine().autoMakeupDb.load();

    f.processor.releaseResources();
    f.prepare (96000.0, 256);
    EXPECT_EQ (f.engine().autoMakeupDb.load(), value);
    EXPECT_TRUE (f.engine().autoMakeupValid);
    EXPECT_FLOAT_EQ (f.engine().makeupSmoother.current, std::pow (10.0f, value * 0.05f));
}
