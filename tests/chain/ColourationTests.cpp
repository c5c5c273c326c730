#include <gtest/gtest.h>

#include "helpers/ChainKernelRunner.h"
#include "processor/GainComputer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
    constexpr double rate = 48000.0;

    struct ColourSettings
    {
        float drive;
        float warmth = 0.5f;
        float tone = 0.0f;
        float impact = 1.0f;
        float style = 0.0f;
    };

    // The kernels of one instruction set, with the colour set-up either held (the ramps stand still:
    // computed once and kept) or computed per sample (a ramp moves).
    struct ColourPath
    {
        const ChainKernels* kernels;
        bool setupMoves;
        std::string name;
    };

    std::vector<ColourPath> everyColourPath()
    {
        std::vector<ColourPath> paths;
        for (const auto* kernels : ChainKernelRunner::everyKernelSet())
            for (auto moves : { false, true })
                paths.push_back ({ kernels, moves, std::string (kernels->name) + (moves ? ", set-up per sample" : ", set-up held") });
        return paths;
    }

    // The kernels set to colour each sample as it comes in: no gain change, no makeup, fully wet,
    // the tone low-pass at 800 Hz as prepared at 48 kHz.
    ChainKernelRunner colourRunner (const ColourPath& path, const ColourSettings& s)
    {
        ChainKernelRunner runner (*path.kernels);
        runner.run.toneLpCoef = std::exp (-5026.5483f / (float) rate);
        runner.drive.value = s.drive;
        runner.warmth.value = s.warmth;
        runner.tone.value = s.tone;
        runner.impact.value = s.impact;
        runner.style.value = s.style;
        return runner;
    }

    // One vector per channel through the runner; on the per-sample path the drive, impact and delta
    // fade are handed over sample by sample (at their set values).
    std::vector<std::vector<float>> process (ChainKernelRunner& runner, const ColourPath& path,
                                             const std::vector<std::vector<float>>& input)
    {
        for (auto* setting : { &runner.drive, &runner.impact, &runner.deltaMix })
        {
            setting->perSample.clear();
            if (path.setupMoves)
                setting->perSample.assign (input.front().size(), setting->value);
        }
        return runner.process (input);
    }

    std::vector<float> colour (ChainKernelRunner& runner, const ColourPath& path, const std::vector<float>& samples)
    {
        return process (runner, path, { samples }).front();
    }

    float colourFromRest (const ColourPath& path, const ColourSettings& s, float y)
    {
        auto runner = colourRunner (path, s);
        return colour (runner, path, { y }).front();
    }

    // The three saturation curves at warmth 50 % (F 0.11, O 0.09, T 0.22) with their
    // compensations at pre-gain 2.5, blended by the style weights.
    float defaultBlend (float y, float style)
    {
        const auto u = 2.5f * y;
        const auto fet = std::tanh (1.25f * (u + 0.4f * std::abs (u) * u * 0.11f));
        const auto c = std::clamp (u, -3.0f, 3.0f);
        const auto opto = std::atan (1.25f * ((c - std::abs (c) * c * 0.09f) - 0.05f * c * c * c));
        const auto v = std::clamp (u, -3.5f, 3.5f);
        const auto tube = std::tanh (1.05f * ((v - 0.22f * v * v) - 0.06f * v * v * v));
        const auto w = GainComputer::StyleWeights<float>::fromStyle (style);
        return fet * 0.95f * std::pow (2.5f, -0.72f) * w.fet + opto * 0.90f * std::pow (2.5f, -0.70f) * w.opto
             + tube * 1.05f * std::pow (2.5f, -0.75f) * w.tube;
    }
}

TEST (Colouration, DefaultSettingsGiveTheDocumentedPreGainAndAmount)
{
    for (const auto& path : everyColourPath())
    {
        auto runner = colourRunner (path, { 0.25f });
        colour (runner, path, { 0.1f });
        const auto& cs = runner.stages;

        EXPECT_EQ (cs.active[0], 1.0f) << path.name;
        EXPECT_FLOAT_EQ (cs.preGain[0], 2.5f) << path.name;
        EXPECT_FLOAT_EQ (cs.amount[0], 0.3375f) << path.name;
        EXPECT_FLOAT_EQ (cs.fetComp[0], 1.0f / std::pow (2.5f, 0.72f)) << path.name;
        EXPECT_FLOAT_EQ (cs.optoComp[0], 1.0f / std::pow (2.5f, 0.70f)) << path.name;
        EXPECT_FLOAT_EQ (cs.tubeComp[0], 1.0f / std::pow (2.5f, 0.75f)) << path.name;
    }
}

TEST (Colouration, CurvesShapeTheSampleByStyleAndWarmth)
{
    // From rest with tone 0 the tilt and the DC blocker pass the first sample unchanged, so the
    // coloured sample is y + 0.3375 x (blend - y).
    for (const auto& path : everyColourPath())
        for (auto style : { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f })
            for (auto y : { 0.05f, -0.3f, 0.8f, -1.5f })
            {
                // The same sample at every place of a run that is not a whole number of vectors:
                // every lane and the tail blend it alike.
                auto runner = colourRunner (path, { 0.25f, 0.5f, 0.0f, 1.0f, style });
                const auto out = colour (runner, path, std::vector<float> (21, y));

                const auto expected = y + 0.3375f * (defaultBlend (y, style) - y);
                EXPECT_NEAR (out[0], expected, 2.0e-6f) << "style " << style << " y " << y << " (" << path.name << ")";

                const auto& blend = runner.stages.blend[0];
                for (size_t k = 1; k < blend.size(); ++k)
                    ASSERT_EQ (blend[k], blend[0]) << "sample " << k << ", style " << style << " y " << y << " (" << path.name << ")";
            }
}

TEST (Colouration, OptoAndTubeCurvesFlattenBeyondTheirClamp)
{
    // u = 2.5 y: OPTO clamps at |u| 3, TUBE at 3.5; beyond both the blend no longer moves.
    for (const auto& path : everyColourPath())
        for (auto style : { 1.0f, 2.0f })
        {
            const ColourSettings s { 0.25f, 0.5f, 0.0f, 1.0f, style };
            const auto y1 = 1.6f, y2 = 3.0f;
            EXPECT_NEAR (colourFromRest (path, s, y1) - 0.6625f * y1, colourFromRest (path, s, y2) - 0.6625f * y2, 1.0e-6f)
                << "style " << style << " (" << path.name << ")";
        }
}

TEST (Colouration, TubeCurveIsAsymmetricEvenWithoutWarmth)
{
    for (const auto& path : everyColourPath())
    {
        const ColourSettings tube { 0.5f, 0.0f, 0.0f, 1.0f, 2.0f };
        const auto positive = colourFromRest (path, tube, 0.3f);
        const auto negative = colourFromRest (path, tube, -0.3f);
        EXPECT_GT (std::abs (positive + negative), 0.01f) << path.name;

        const ColourSettings fet { 0.5f, 0.0f, 0.0f, 1.0f, 0.0f };
        EXPECT_FLOAT_EQ (colourFromRest (path, fet, 0.3f), -colourFromRest (path, fet, -0.3f)) << "FET stays symmetric (" << path.name << ")";
    }
}

TEST (Colouration, DriveAndImpactSetHowMuchIsMixedIn)
{
    struct Case { float drive, impact, amount; } cases[] = {
        { 0.25f, 1.0f, 0.3375f }, { 0.741f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f }, { 0.741f, 2.0f, 2.0f }, { 0.1f, 3.0f, 0.405f },
    };

    for (const auto& path : everyColourPath())
    {
        for (const auto& c : cases)
        {
            auto runner = colourRunner (path, { c.drive, 0.5f, 0.0f, c.impact });
            colour (runner, path, { 0.1f });
            EXPECT_NEAR (runner.stages.amount[0], c.amount, 1.0e-6f) << "drive " << c.drive << " impact " << c.impact << " (" << path.name << ")";
        }

        // Amount 1: the coloured sample is the DC blocker's output; amount 2 applies the difference twice.
        auto one = colourRunner (path, { 0.741f, 0.5f, 0.0f, 1.0f });
        auto two = colourRunner (path, { 0.741f, 0.5f, 0.0f, 2.0f });
        const auto y = 0.2f;
        const auto outFull = colour (one, path, { y }).front();
        EXPECT_NEAR (outFull, one.run.dcPreviousOutput[0], 1.0e-7f) << path.name;
        const auto outDoubled = colour (two, path, { y }).front();
        EXPECT_NEAR (outDoubled, y + 2.0f * (two.run.dcPreviousOutput[0] - y), 1.0e-6f) << path.name;
    }
}

TEST (Colouration, StageSwitchesOnlyWhenDriveImpactAndASwitchAllowIt)
{
    struct Case { const char* what; bool enable, deltaSwitch; float drive, impact, deltaRamp; bool active; } cases[] = {
        { "defaults", true, false, 0.25f, 1.0f, 0.0f, true },
        { "drive 0", true, false, 0.0f, 1.0f, 0.0f, false },
        { "impact 0", true, false, 0.25f, 0.0f, 0.0f, false },
        { "colour off", false, false, 0.25f, 1.0f, 0.0f, false },
        { "colour off, delta audition on", false, true, 0.25f, 1.0f, 0.0f, true },
        { "colour off, delta fading out", false, false, 0.25f, 1.0f, 0.0006f, true },
        { "colour off, delta faded to 0.0005", false, false, 0.25f, 1.0f, 0.0005f, false },
    };

    for (const auto& path : everyColourPath())
        for (const auto& c : cases)
        {
            auto runner = colourRunner (path, { c.drive, 0.5f, 0.0f, c.impact });
            runner.run.colorEnable = c.enable;
            runner.run.colorDelta = c.deltaSwitch;
            runner.deltaMix.value = c.deltaRamp;
            colour (runner, path, { 0.1f });

            EXPECT_EQ (runner.stages.active[0] != 0.0f, c.active) << c.what << " (" << path.name << ")";
            // An inactive stage adds nothing: its colour delta is 0.
            EXPECT_EQ (runner.delta[0][0] != 0.0f, c.active) << c.what << " (" << path.name << ")";
        }
}

TEST (Colouration, ToneTiltsAroundEightHundredHertz)
{
    // First sample from rest: lp = (1 - a) b and hp = a b.
    const auto a = std::exp (-5026.5483f / (float) rate);
    struct Case { float tone; float expectedOverBlend; } cases[] = {
        { 1.0f, 1.6f * a + 0.5f * (1.0f - a) },
        { -1.0f, 1.45f * (1.0f - a) + 0.55f * a },
        { 0.005f, 0.995f + 0.005f * (1.6f * a + 0.5f * (1.0f - a)) },
        { -0.005f, 0.995f + 0.005f * (1.45f * (1.0f - a) + 0.55f * a) },
        // Within 0.001 of 0 the tilt is off.
        { 0.0005f, 1.0f },
        { -0.0005f, 1.0f },
    };

    for (const auto& path : everyColourPath())
    {
        for (const auto& c : cases)
        {
            auto runner = colourRunner (path, { 0.741f, 0.5f, c.tone }); // amount 1: the tilt reaches the output
            const auto y = 0.1f;
            const auto out = colour (runner, path, { y }).front();
            const auto p = runner.stages.preGain[0];
            const auto blend = (float) std::tanh (1.25f * (p * y + 0.4f * std::abs (p * y) * p * y * 0.11f))
                             * 0.95f * runner.stages.fetComp[0];
            EXPECT_NEAR (out, blend * c.expectedOverBlend, 1.0e-6f) << "tone " << c.tone << " (" << path.name << ")";
        }

        // On sines: +1 brightens (highs up, lows down), -1 darkens.
        auto gainAt = [&path] (float tone, double frequency)
        {
            auto runner = colourRunner (path, { 0.741f, 0.0f, tone });
            std::vector<float> in (9600);
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = 0.01f * (float) std::sin (6.283185307179586 * frequency * (double) i / rate);
            const auto coloured = colour (runner, path, in);

            // Over the second half, once the filters have settled.
            auto rms = [] (const std::vector<float>& x)
            {
                double sum = 0.0;
                for (size_t i = x.size() / 2; i < x.size(); ++i)
                    sum += (double) x[i] * x[i];
                return std::sqrt (sum / (double) (x.size() - x.size() / 2));
            };
            return (float) (rms (coloured) / rms (in));
        };

        const auto flatLow = gainAt (0.0f, 100.0), flatHigh = gainAt (0.0f, 8000.0);
        EXPECT_NEAR (gainAt (1.0f, 100.0) / flatLow, 0.53f, 0.05f) << path.name;
        EXPECT_NEAR (gainAt (1.0f, 8000.0) / flatHigh, 1.55f, 0.08f) << path.name;
        EXPECT_NEAR (gainAt (-1.0f, 100.0) / flatLow, 1.44f, 0.05f) << path.name;
        EXPECT_NEAR (gainAt (-1.0f, 8000.0) / flatHigh, 0.6f, 0.05f) << path.name;
    }
}

TEST (Colouration, DcBlockerLetsAConstantSampleDecayToTheDryShare)
{
    for (const auto& path : everyColourPath())
    {
        auto runner = colourRunner (path, { 0.25f });
        const auto out = colour (runner, path, std::vector<float> (30000, 0.1f));
        EXPECT_NEAR (out.back(), (1.0f - 0.3375f) * 0.1f, 1.0e-4f) << path.name;

        // The blocker's pole: after its first sample a constant blend decays by 0.9995 per sample.
        auto decay = colourRunner (path, { 0.25f });
        colour (decay, path, std::vector<float> (1000, 0.1f));
        const auto blend = decay.stages.blend[0][0];
        EXPECT_NEAR (decay.run.dcPreviousOutput[0] / blend, std::pow (0.9995, 999.0), 1.0e-4) << path.name;
    }
}

TEST (Colouration, EachChannelKeepsItsOwnToneAndDcState)
{
    for (const auto& path : everyColourPath())
    {
        const ColourSettings s { 0.25f, 0.5f, 0.0f, 1.0f, 1.5f };

        // A mono run touches the first slot only.
        auto runner = colourRunner (path, s);
        colour (runner, path, { 0.4f });
        const auto& r = runner.run;
        EXPECT_NE (r.toneLpState[0], 0.0f) << path.name;
        EXPECT_NE (r.dcPreviousOutput[0], 0.0f) << path.name;
        EXPECT_EQ (r.toneLpState[1], 0.0f) << path.name;
        EXPECT_EQ (r.dcPreviousInput[1], 0.0f) << path.name;

        // A stereo run then moves each slot as its own channel alone would: the first as if the
        // second channel were not there, the second from rest.
        process (runner, path, { { 0.4f }, { -0.2f } });

        auto firstAlone = colourRunner (path, s);
        colour (firstAlone, path, { 0.4f, 0.4f });
        auto secondAlone = colourRunner (path, s);
        colour (secondAlone, path, { -0.2f });

        EXPECT_FLOAT_EQ (r.toneLpState[0], firstAlone.run.toneLpState[0]) << path.name;
        EXPECT_FLOAT_EQ (r.dcPreviousOutput[0], firstAlone.run.dcPreviousOutput[0]) << path.name;
        EXPECT_NE (r.toneLpState[1], 0.0f) << path.name;
        EXPECT_FLOAT_EQ (r.toneLpState[1], secondAlone.run.toneLpState[0]) << path.name;
        EXPECT_FLOAT_EQ (r.dcPreviousOutput[1], secondAlone.run.dcPreviousOutput[0]) << path.name;
    }
}
