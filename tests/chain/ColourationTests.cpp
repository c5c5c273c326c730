#include <gtest/gtest.h>

#include "helpers/SignalGenerators.h"
#include "processor/CompressorEngine.h"

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;

    CompressorEngine colourEngine()
    {
        CompressorEngine e;
        e.toneLpCoef = std::exp (-5026.5483f / (float) rate);
        return e;
    }

    ColourSetup setUp (const CompressorEngine& e, float drive, float warmth = 0.5f, float tone = 0.0f,
                       float impact = 1.0f, float delta = 0.0f)
    {
        ColourSetup cs;
        e.setUpColour (cs, drive, warmth, tone, impact, delta);
        return cs;
    }

    // The three saturation curves at warmth 50 % (F 0.11, O 0.09, T 0.22) with their
    // compensations at pre-gain 2.5, blended by the style weights.
    float defaultBlend (float y, float style)
    {
        const auto u = 2.5f * y;
        const auto fet = std::tanh (1.25f * (u + 0.4f * std::abs (u) * u * 0.11f));
        const auto c = juce::jlimit (-3.0f, 3.0f, u);
        const auto opto = std::atan (1.25f * ((c - std::abs (c) * c * 0.09f) - 0.05f * c * c * c));
        const auto v = juce::jlimit (-3.5f, 3.5f, u);
        const auto tube = std::tanh (1.05f * ((v - 0.22f * v * v) - 0.06f * v * v * v));
        const auto w = StyleWeights::fromStyle (style);
        return fet * 0.95f * std::pow (2.5f, -0.72f) * w.fet + opto * 0.90f * std::pow (2.5f, -0.70f) * w.opto
             + tube * 1.05f * std::pow (2.5f, -0.75f) * w.tube;
    }
}

TEST (Colouration, DefaultSettingsGiveTheDocumentedPreGainAndAmount)
{
    const auto e = colourEngine();
    const auto cs = setUp (e, 0.25f);

    EXPECT_TRUE (cs.active);
    EXPECT_FLOAT_EQ (cs.preGain, 2.5f);
    EXPECT_FLOAT_EQ (cs.amount, 0.3375f);
    EXPECT_FLOAT_EQ (cs.fetComp, 1.0f / std::pow (2.5f, 0.72f));
    EXPECT_FLOAT_EQ (cs.optoComp, 1.0f / std::pow (2.5f, 0.70f));
    EXPECT_FLOAT_EQ (cs.tubeComp, 1.0f / std::pow (2.5f, 0.75f));
}

TEST (Colouration, CurvesShapeTheSampleByStyleAndWarmth)
{
    // From rest with tone 0 the tilt and the DC blocker pass the first sample unchanged, so the
    // coloured sample is y + 0.3375 x (blend - y).
    for (auto style : { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f })
        for (auto y : { 0.05f, -0.3f, 0.8f, -1.5f })
        {
            auto e = colourEngine();
            const auto cs = setUp (e, 0.25f);
            const auto coloured = e.colour (y, 0, cs, StyleWeights::fromStyle (style));
            const auto expected = y + 0.3375f * (defaultBlend (y, style) - y);
            EXPECT_NEAR (coloured, expected, 2.0e-6f) << "style " << style << " y " << y;
        }
}

TEST (Colouration, OptoAndTubeCurvesFlattenBeyondTheirClamp)
{
    // u = 2.5 y: OPTO clamps at |u| 3, TUBE at 3.5; beyond both the blend no longer moves.
    for (auto style : { 1.0f, 2.0f })
    {
        auto a = colourEngine(), b = colourEngine();
        const auto cs = setUp (a, 0.25f);
        const auto w = StyleWeights::fromStyle (style);
        const auto y1 = 1.6f, y2 = 3.0f;
        EXPECT_NEAR (a.colour (y1, 0, cs, w) - 0.6625f * y1, b.colour (y2, 0, cs, w) - 0.6625f * y2, 1.0e-6f)
            << "style " << style;
    }
}

TEST (Colouration, TubeCurveIsAsymmetricEvenWithoutWarmth)
{
    auto a = colourEngine(), b = colourEngine();
    const auto cs = setUp (a, 0.5f, 0.0f);
    const auto tube = StyleWeights::fromStyle (2.0f);
    const auto positive = a.colour (0.3f, 0, cs, tube);
    const auto negative = b.colour (-0.3f, 0, cs, tube);
    EXPECT_GT (std::abs (positive + negative), 0.01f);

    auto c = colourEngine(), d = colourEngine();
    const auto fet = StyleWeights::fromStyle (0.0f);
    EXPECT_FLOAT_EQ (c.colour (0.3f, 0, cs, fet), -d.colour (-0.3f, 0, cs, fet)) << "FET stays symmetric";
}

TEST (Colouration, DriveAndImpactSetHowMuchIsMixedIn)
{
    const auto e = colourEngine();
    struct Case { float drive, impact, amount; } cases[] = {
        { 0.25f, 1.0f, 0.3375f }, { 0.741f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f }, { 0.741f, 2.0f, 2.0f }, { 0.1f, 3.0f, 0.405f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (setUp (e, c.drive, 0.5f, 0.0f, c.impact).amount, c.amount, 1.0e-6f)
            << "drive " << c.drive << " impact " << c.impact;

    // Amount 1: the coloured sample is the DC blocker's output; amount 2 applies the difference twice.
    auto one = colourEngine(), two = colourEngine();
    const auto w = StyleWeights::fromStyle (0.0f);
    const auto full = setUp (one, 0.741f, 0.5f, 0.0f, 1.0f);
    const auto doubled = setUp (two, 0.741f, 0.5f, 0.0f, 2.0f);
    const auto y = 0.2f;
    const auto outFull = one.colour (y, 0, full, w);
    EXPECT_NEAR (outFull, one.dcState[0].previousOutput, 1.0e-7f);
    const auto outDoubled = two.colour (y, 0, doubled, w);
    EXPECT_NEAR (outDoubled, y + 2.0f * (two.dcState[0].previousOutput - y), 1.0e-6f);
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

    for (const auto& c : cases)
    {
        auto e = colourEngine();
        e.colorEnable = c.enable;
        e.colorDelta = c.deltaSwitch;
        EXPECT_EQ (setUp (e, c.drive, 0.5f, 0.0f, c.impact, c.deltaRamp).active, c.active) << c.what;
    }
}

TEST (Colouration, ToneTiltsAroundEightHundredHertz)
{
    // First sample from rest: lp = (1 - a) b and hp = a b.
    const auto a = std::exp (-5026.5483f / (float) rate);
    struct Case { float tone; float expectedOverBlend; } cases[] = {
        { 1.0f, 1.6f * a + 0.5f * (1.0f - a) },
        { -1.0f, 1.45f * (1.0f - a) + 0.55f * a },
        { 0.0005f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto e = colourEngine();
        const auto cs = setUp (e, 0.741f, 0.5f, c.tone); // amount 1: the tilt reaches the output
        const auto y = 0.1f;
        const auto out = e.colour (y, 0, cs, StyleWeights::fromStyle (0.0f));
        const auto blend = (float) std::tanh (1.25f * (cs.preGain * y + 0.4f * std::abs (cs.preGain * y) * cs.preGain * y * 0.11f))
                         * 0.95f * cs.fetComp;
        EXPECT_NEAR (out, blend * c.expectedOverBlend, 1.0e-6f) << "tone " << c.tone;
    }

    // On sines: +1 brightens (highs up, lows down), -1 darkens.
    auto gainAt = [] (float tone, double frequency)
    {
        auto e = colourEngine();
        const auto cs = setUp (e, 0.741f, 0.0f, tone);
        const auto w = StyleWeights::fromStyle (0.0f);
        const auto in = SignalGenerators::sine (1, 9600, rate, frequency, 0.01f);
        juce::AudioBuffer<float> out (1, 9600);
        for (int i = 0; i < 9600; ++i)
            out.setSample (0, i, e.colour (in.getSample (0, i), 0, cs, w));
        return out.getRMSLevel (0, 4800, 4800) / in.getRMSLevel (0, 4800, 4800);
    };

    const auto flatLow = gainAt (0.0f, 100.0), flatHigh = gainAt (0.0f, 8000.0);
    EXPECT_NEAR (gainAt (1.0f, 100.0) / flatLow, 0.53f, 0.05f);
    EXPECT_NEAR (gainAt (1.0f, 8000.0) / flatHigh, 1.55f, 0.08f);
    EXPECT_NEAR (gainAt (-1.0f, 100.0) / flatLow, 1.44f, 0.05f);
    EXPECT_NEAR (gainAt (-1.0f, 8000.0) / flatHigh, 0.6f, 0.05f);
}

TEST (Colouration, DcBlockerLetsAConstantSampleDecayToTheDryShare)
{
    auto e = colourEngine();
    const auto cs = setUp (e, 0.25f);
    const auto w = StyleWeights::fromStyle (0.0f);
    float out = 0.0f;
    for (int i = 0; i < 30000; ++i)
        out = e.colour (0.1f, 0, cs, w);

    EXPECT_NEAR (out, (1.0f - 0.3375f) * 0.1f, 1.0e-4f);
}

TEST (Colouration, EachChannelKeepsItsOwnToneAndDcState)
{
    auto e = colourEngine();
    const auto cs = setUp (e, 0.25f);
    const auto w = StyleWeights::fromStyle (1.5f);

    e.colour (0.4f, 0, cs, w);
    EXPECT_NE (e.toneLpState[0], 0.0f);
    EXPECT_NE (e.dcState[0].previousOutput, 0.0f);
    EXPECT_EQ (e.toneLpState[1], 0.0f);
    EXPECT_EQ (e.dcState[1].previousInput, 0.0f);

    const auto slot0 = e.toneLpState[0];
    e.colour (-0.2f, 1, cs, w);
    EXPECT_EQ (e.toneLpState[0], slot0);
    EXPECT_NE (e.toneLpState[1], 0.0f);
}
