#pragma once

#include <juce_dsp/juce_dsp.h>

#include "FloatMath.h"
#include "LinearRamp.h"
#include "RelaxedFloat.h"
#include "StereoCrossover.h"

// The style blend: 0 = FET, 1 = OPTO, 2 = TUBE; neighbours blend linearly, FET and TUBE never mix.
struct StyleWeights
{
    float fet = 1.0f;
    float opto = 0.0f;
    float tube = 0.0f;

    static StyleWeights fromStyle (float s) noexcept
    {
        StyleWeights w;
        w.fet = s <= 1.0f ? 1.0f - s : 0.0f;
        w.opto = s <= 1.0f ? s : 2.0f - s;
        w.tube = s > 1.0f ? s - 1.0f : 0.0f;
        return w;
    }
};

// Per-sample values of the colouration that do not depend on the channel.
struct ColourSetup
{
    bool active = false;
    float preGain = 1.0f;
    float fetComp = 1.0f;
    float optoComp = 1.0f;
    float tubeComp = 1.0f;
    float amount = 0.0f;
    float warmth = 0.0f;
    float tone = 0.0f;
};

// Settings and running state of the compressor and its colouration. Plain data: the processor's
// block loop writes the settings and drives the per-sample helpers below; the editor reads the
// published RelaxedFloat fields from its timer.
class CompressorEngine
{
public:
    CompressorEngine();

    RelaxedDouble sampleRate { 44100.0 }; // written by prepareToPlay, read by the editor's timer
    float thresholdDb = -15.0f;
    float ratio = 4.0f;
    float kneeDb = 3.0f;
    float makeupDb = 0.0f;
    float mix = 1.0f;
    float style = 0.0f;
    bool autoGain = false;
    RelaxedFloat autoMakeupDb { 0.0f };
    float cachedThresholdDb = -999.0f;
    float cachedRatio = -999.0f;
    float cachedKneeDb = -999.0f;
    float cachedStyle = -999.0f;
    float cachedAttackMs = -999.0f;
    float cachedReleaseMs = -999.0f;
    bool autoMakeupValid = false;
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float fastAttackCoef = 0.0f;
    float slowReleaseCoef = 0.0f;
    float envDb = 0.0f;
    LinearRamp makeupSmoother;
    LinearRamp mixSmoother;
    LinearRamp styleSmoother;
    bool bypass = false;
    LinearRamp bypassSmoother;
    bool colorEnable = true;
    bool colorDelta = false;
    float drive = 0.25f;
    float warmth = 0.5f;
    float tone = 0.0f;
    float impact = 1.0f;
    LinearRamp driveSmoother;
    LinearRamp warmthSmoother;
    LinearRamp toneSmoother;
    LinearRamp impactSmoother;
    LinearRamp deltaSmoother;
    float toneLpCoef = 0.0f;
    float toneLpState[2] = { 0.0f, 0.0f };
    struct DcSlot { float previousInput = 0.0f; float previousOutput = 0.0f; };
    DcSlot dcState[2];
    RelaxedFloat grMeterDb { 0.0f };
    RelaxedFloat inputPeak { 0.0f };
    RelaxedFloat outputPeak { 0.0f };
    StereoCrossover lowSplit;
    StereoCrossover highSplit;
    RelaxedFloat bandLowHz { 20.0f };
    RelaxedFloat bandHighHz { 20000.0f };
    bool bandActive = false;

    void reset();
    void updateAutoMakeup();

    // The makeup gain of the current settings (manual plus automatic when enabled); 0 at -100 dB or below.
    float currentMakeupGain() const noexcept;

    // Static curve: target gain change in dB (0 or negative) for an input level in dB.
    float gainChangeDb (float levelDb, const StyleWeights& w) const noexcept
    {
        const auto kneeWidth = kneeDb * ((0.75f * w.fet + 1.15f * w.opto) + 1.5f * w.tube);
        const auto over = levelDb - thresholdDb;
        const auto effectiveRatio = ratio + 0.25f * w.tube * std::max (over, 0.0f);
        const auto slope = 1.0f / effectiveRatio - 1.0f;

        if (kneeWidth > 0.001f)
        {
            const auto halfKnee = kneeWidth / 2.0f;

            if (levelDb <= thresholdDb - halfKnee)
                return 0.0f;

            if (levelDb >= thresholdDb + halfKnee)
                return slope * over;

            const auto intoKnee = over + halfKnee;
            return (intoKnee * intoKnee * slope) / (2.0f * kneeWidth);
        }

        return levelDb > thresholdDb ? slope * over : 0.0f;
    }

    // Moves envDb one sample towards the target gain change g.
    void applyBallistics (float g, const StyleWeights& w) noexcept
    {
        float c;

        if (envDb > g)
        {
            c = (1.0f - w.fet) * attackCoef + w.fet * fastAttackCoef;
        }
        else
        {
            c = releaseCoef;

            if (w.opto > 0.001f)
            {
                const auto q = envDb / (g - 0.001f);
                const auto t = q < 0.0f ? 0.0f : std::min (q, 1.0f);
                const auto optoCoef = t > 0.5f ? releaseCoef : 0.6f * slowReleaseCoef + 0.4f * releaseCoef;
                c = (1.0f - w.opto) * releaseCoef + w.opto * optoCoef;
            }

            if (w.tube > 0.001f)
            {
                const auto depth = envDb / -18.0f;
                const auto t = depth < 0.0f ? 0.0f : std::min (depth, 1.0f);
                const auto k = 1.0f + 0.02f * t;
                c = (1.0f - w.tube) * c + w.tube * (releaseCoef * k);
            }

            // 0.99999, not 1: the scaled TUBE coefficient can exceed 1 and must keep the envelope moving.
            c = juce::jlimit (0.0f, 0.99999f, c);
        }

        envDb = c * envDb + (1.0f - c) * g;
    }

    // Colouration set-up from the current ramp values. The three compensation powers are the
    // expensive part; they are recomputed only when the pre-gain moved.
    void setUpColour (ColourSetup& cs, float driveNow, float warmthNow, float toneNow,
                      float impactNow, float deltaNow) const noexcept
    {
        cs.active = (colorEnable || deltaNow > 0.0005f || colorDelta) && driveNow > 0.0005f && impactNow > 0.0005f;

        if (! cs.active)
            return;

        const auto p = 1.0f + (6.0f * driveNow) * (0.35f + 0.65f * impactNow);

        if (p != cs.preGain)
        {
            cs.preGain = p;
            cs.fetComp = 1.0f / std::pow (p, 0.72f);
            cs.optoComp = 1.0f / std::pow (p, 0.70f);
            cs.tubeComp = 1.0f / std::pow (p, 0.75f);
        }

        cs.amount = impactNow * juce::jlimit (0.0f, 1.0f, 1.35f * driveNow);
        cs.warmth = warmthNow;
        cs.tone = toneNow;
    }

    // The blend of the three saturation curves for one compressed, made-up sample y. Holds no
    // state, so a block's samples can be shaped ahead of the per-channel filters below.
    static float colourBlend (float y, const ColourSetup& cs, const StyleWeights& w) noexcept
    {
        const auto u = cs.preGain * y;

        const auto fetWarmth = 0.22f * cs.warmth;
        const auto optoWarmth = 0.18f * cs.warmth;
        const auto tubeWarmth = 0.12f + 0.20f * cs.warmth;

        // A curve whose weight is 0 adds exactly nothing to the blend, so it is not evaluated.
        auto fet = 0.0f, opto = 0.0f, tube = 0.0f;

        if (w.fet != 0.0f)
            fet = FloatMath::tanh (1.25f * (u + (0.4f * std::abs (u) * u) * fetWarmth));

        if (w.opto != 0.0f)
        {
            const auto co = juce::jlimit (-3.0f, 3.0f, u);
            opto = std::atan (1.25f * ((co - (std::abs (co) * co) * optoWarmth) - 0.05f * (co * co * co)));
        }

        if (w.tube != 0.0f)
        {
            const auto v = juce::jlimit (-3.5f, 3.5f, u);
            tube = FloatMath::tanh (1.05f * ((v - tubeWarmth * (v * v)) - 0.06f * (v * v * v)));
        }

        return (fet * 0.95f * cs.fetComp * w.fet + opto * 0.90f * cs.optoComp * w.opto)
             + tube * 1.05f * cs.tubeComp * w.tube;
    }

    // Tone tilt, DC blocker and the amount for a blended sample; slot 0 serves channel 0, slot 1
    // every other channel.
    float colourFinish (float y, float blended, int slot, const ColourSetup& cs) noexcept
    {
        const auto a = toneLpCoef;
        const auto lp = (1.0f - a) * blended + a * toneLpState[slot];
        toneLpState[slot] = lp;
        const auto hp = blended - lp;

        float tilted = blended;

        if (cs.tone > 0.001f)
            tilted = (1.0f - cs.tone) * blended + cs.tone * (1.6f * hp + 0.5f * lp);
        else if (cs.tone < -0.001f)
            tilted = (1.0f + cs.tone) * blended + (-cs.tone) * (1.45f * lp + 0.55f * hp);

        auto& dc = dcState[slot];
        const auto out = (tilted - dc.previousInput) + 0.9995f * dc.previousOutput;
        dc.previousInput = tilted;
        dc.previousOutput = out;

        return (out - y) * cs.amount + y;
    }

    // Colours one compressed, made-up sample y.
    float colour (float y, int slot, const ColourSetup& cs, const StyleWeights& w) noexcept
    {
        return colourFinish (y, colourBlend (y, cs, w), slot, cs);
    }

    // After a non-finite input the detector, crossover, tone and DC states can hold NaN or infinity
    // and would keep the output non-finite forever; this puts any such state back to rest.
    void recoverNonFiniteState (bool crossoverOutputsFinite) noexcept;
};
