#include <gtest/gtest.h>

#include "helpers/ChainKernelRunner.h"
#include "processor/GainComputer.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{
    using Weights = GainComputer::StyleWeights<float>;

    struct CurveSettings { float thresholdDb, ratio, kneeDb, style; };

    // One place the gain computer is compiled: the style weights for a list of style values, and
    // the target gain change for a list of levels in dB.
    struct GainComputerPath
    {
        std::string name;
        std::function<std::vector<Weights> (const std::vector<float>& styles)> weights;
        std::function<std::vector<float> (const CurveSettings&, const std::vector<float>& levelsDb)> gainChangesDb;
    };

    // Per sample, through one set of kernels: a style ramp that moves through the styles, and a
    // sample whose peak lies at each level (alternately positive and negative).
    GainComputerPath kernelPath (const ChainKernels& kernels)
    {
        auto weights = [&kernels] (const std::vector<float>& styles)
        {
            ChainKernelRunner runner (kernels);
            runner.style.perSample = styles;
            runner.process ({ std::vector<float> (styles.size(), 0.0f) });

            std::vector<Weights> w;
            for (size_t i = 0; i < styles.size(); ++i)
                w.push_back ({ runner.stages.fet[i], runner.stages.opto[i], runner.stages.tube[i] });
            return w;
        };

        auto gainChanges = [&kernels] (const CurveSettings& s, const std::vector<float>& levelsDb)
        {
            ChainKernelRunner runner (kernels);
            runner.run.thresholdDb = s.thresholdDb;
            runner.run.ratio = s.ratio;
            runner.run.kneeDb = s.kneeDb;
            runner.style.value = s.style;

            std::vector<float> samples;
            for (size_t i = 0; i < levelsDb.size(); ++i)
            {
                const auto peak = (float) std::pow (10.0, (double) levelsDb[i] / 20.0);
                samples.push_back (i % 2 == 0 ? peak : -peak);
            }

            runner.process ({ samples });
            return runner.stages.targetDb;
        };

        return { std::string ("kernels ") + kernels.name, weights, gainChanges };
    }

    // At block rate, as the automatic makeup computes it from the level directly.
    GainComputerPath automaticMakeupPath()
    {
        auto weights = [] (const std::vector<float>& styles)
        {
            std::vector<Weights> w;
            for (auto style : styles)
                w.push_back (Weights::fromStyle (style));
            return w;
        };

        auto gainChanges = [] (const CurveSettings& s, const std::vector<float>& levelsDb)
        {
            const GainComputer::Curve<float> curve { s.thresholdDb, s.ratio, s.kneeDb };
            const auto w = Weights::fromStyle (s.style);
            std::vector<float> g;
            for (auto level : levelsDb)
                g.push_back (curve.gainChangeDb (level, w));
            return g;
        };

        return { "automatic makeup", weights, gainChanges };
    }

    // Every place the one source is compiled: the kernels of each instruction set this processor
    // runs, and the automatic makeup.
    std::vector<GainComputerPath> everyPath()
    {
        std::vector<GainComputerPath> paths;
        for (const auto* kernels : ChainKernelRunner::everyKernelSet())
            paths.push_back (kernelPath (*kernels));
        paths.push_back (automaticMakeupPath());
        return paths;
    }

    // One level at every place of a run that is not a whole number of vectors, so that every lane
    // and the run's tail compute it.
    std::vector<float> everyLane (float levelDb) { return std::vector<float> (21, levelDb); }

    // The first of the values that is not within tolerance of the expected one, or -1.
    int firstOutside (const std::vector<float>& values, float expected, float tolerance)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (! (std::abs (values[i] - expected) <= tolerance))
                return (int) i;
        return -1;
    }
}

TEST (StyleBlend, WeightsFollowTheCircuitPositionsAndAlwaysSumToOne)
{
    struct Case { float style, fet, opto, tube; } cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.5f, 0.0f }, { 1.0f, 0.0f, 1.0f, 0.0f },
        { 1.5f, 0.0f, 0.5f, 0.5f }, { 2.0f, 0.0f, 0.0f, 1.0f }, { 0.25f, 0.75f, 0.25f, 0.0f },
    };

    std::vector<float> styles;
    for (const auto& c : cases)
        styles.push_back (c.style);

    std::vector<float> sweep;
    for (int i = 0; i <= 200; ++i)
        sweep.push_back ((float) i * 0.01f);

    for (const auto& path : everyPath())
    {
        const auto w = path.weights (styles);
        for (size_t i = 0; i < std::size (cases); ++i)
        {
            const auto& c = cases[i];
            EXPECT_FLOAT_EQ (w[i].fet, c.fet) << "style " << c.style << " (" << path.name << ")";
            EXPECT_FLOAT_EQ (w[i].opto, c.opto) << "style " << c.style << " (" << path.name << ")";
            EXPECT_FLOAT_EQ (w[i].tube, c.tube) << "style " << c.style << " (" << path.name << ")";
        }

        const auto swept = path.weights (sweep);
        for (size_t i = 0; i < sweep.size(); ++i)
        {
            EXPECT_NEAR (swept[i].fet + swept[i].opto + swept[i].tube, 1.0f, 1.0e-6f) << "style " << sweep[i] << " (" << path.name << ")";
            EXPECT_EQ (swept[i].fet * swept[i].tube, 0.0f) << "FET and TUBE never mix (" << path.name << ")";
        }
    }
}

TEST (GainComputer, KneeWidthFollowsTheStyle)
{
    // Nominal knee 6 dB; the blend narrows (FET) or widens (OPTO, TUBE) it.
    struct Case { float style, widthDb; } cases[] = {
        { 0.0f, 4.5f }, { 0.5f, 5.7f }, { 1.0f, 6.9f }, { 1.5f, 7.95f }, { 2.0f, 9.0f },
    };

    for (const auto& path : everyPath())
        for (const auto& c : cases)
        {
            const CurveSettings settings { -20.0f, 4.0f, 6.0f, c.style };
            const auto w = Weights::fromStyle (c.style);
            const auto half = c.widthDb / 2.0f;
            const auto over = half + 0.05f;
            const auto g = path.gainChangesDb (settings, { -20.0f - half - 0.01f, -20.0f - half + 0.05f, -20.0f + over });

            EXPECT_EQ (g[0], 0.0f) << "below the knee, style " << c.style << " (" << path.name << ")";
            EXPECT_LT (g[1], 0.0f) << "inside the knee, style " << c.style << " (" << path.name << ")";

            // Above the knee the curve is the straight line of the (effective) ratio.
            const auto effectiveRatio = 4.0f + 0.25f * w.tube * over;
            EXPECT_NEAR (g[2], (1.0f / effectiveRatio - 1.0f) * over, 1.0e-5f)
                << "above the knee, style " << c.style << " (" << path.name << ")";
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
        { "hard knee just under", -15.0f, 4.0f, 0.0f, 0.0f, -15.0005f, 0.0f },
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

    for (const auto& path : everyPath())
        for (const auto& c : cases)
        {
            const auto g = path.gainChangesDb ({ c.thresholdDb, c.ratio, c.kneeDb, c.style }, everyLane (c.levelDb));
            const auto outside = firstOutside (g, c.expectedDb, 1.0e-5f);
            EXPECT_EQ (outside, -1) << c.what << " (" << path.name << "): " << g[(size_t) std::max (outside, 0)]
                                    << " at sample " << outside << ", expected " << c.expectedDb;
        }
}

TEST (GainComputer, CurveIsContinuousAndNeverRisesWithLevel)
{
    std::vector<float> levels;
    for (float level = -60.0f; level <= 0.0f; level += 0.01f)
        levels.push_back (level);

    for (const auto& path : everyPath())
        for (auto style : { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f })
            for (auto kneeDb : { 0.0f, 3.0f, 12.0f, 20.0f })
            {
                const auto g = path.gainChangesDb ({ -24.0f, 6.0f, kneeDb, style }, levels);
                auto previous = g.front();

                for (size_t i = 0; i < levels.size(); ++i)
                {
                    EXPECT_LE (g[i], previous + 1.0e-5f) << "style " << style << " knee " << kneeDb << " at " << levels[i] << " (" << path.name << ")";
                    EXPECT_LT (std::abs (g[i] - previous), 0.02f) << "jump at " << levels[i] << " (" << path.name << ")";
                    previous = g[i];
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
        { "OPTO release just past half of 0.001 dB from 0", 1.0f, -0.0006f, 0.0f, release },
        { "OPTO release 0.002 dB from 0", 1.0f, -0.002f, 0.0f, release },
        { "TUBE release at -9 dB is 1 % slower", 2.0f, -9.0f, 0.0f, release * 1.01f },
        { "TUBE release at -18 dB is limited below 1", 2.0f, -18.0f, 0.0f, 0.99999f },
    };

    for (const auto* kernels : ChainKernelRunner::everyKernelSet())
        for (const auto& c : cases)
        {
            ChainKernelRunner runner (*kernels);
            runner.run.attackCoef = attack;
            runner.run.fastAttackCoef = fastAttack;
            runner.run.releaseCoef = c.style == 2.0f && c.envDb <= -18.0f ? 0.999f : release; // 0.999 x 1.02 exceeds 1
            runner.run.slowReleaseCoef = slowRelease;
            runner.run.envDb = c.envDb;
            runner.style.value = c.style;

            // A ratio so large that the slope is -1, with a hard knee at the target: a full-scale
            // sample then asks for exactly the target.
            runner.run.thresholdDb = c.targetDb;
            runner.run.ratio = 1.0e30f;
            runner.process ({ { 1.0f } });
            ASSERT_EQ (runner.stages.targetDb[0], c.targetDb) << c.what << " (" << kernels->name << ")";

            const auto expected = c.coefficient * c.envDb + (1.0f - c.coefficient) * c.targetDb;
            EXPECT_NEAR (runner.run.envDb, expected, 1.0e-6f + 1.0e-5f * std::abs (c.envDb - c.targetDb))
                << c.what << " (" << kernels->name << ")";

            // The coefficient itself, from the step: close to 0 dB a wrong one moves the envelope
            // by less than the tolerance above.
            const auto coefficient = (runner.run.envDb - c.targetDb) / (c.envDb - c.targetDb);
            EXPECT_NEAR (coefficient, c.coefficient, 2.0e-6f) << c.what << " (" << kernels->name << ")";
        }
}
