/*
 * Settles the makeup gain at block rate, estimates the automatic part of it from the static curve,
 * and brings the running state back to rest. updateAutoMakeup stores its estimate in autoMakeupDb,
 * which currentMakeupGain then adds to the manual makeup, so a settings change reaches the gain
 * only once the estimate has been updated. reset starts the ramps from the settings held at that
 * moment, so these must be written first.
 */
#include "CompressorEngine.h"
#include "GainComputer.h"

#include <array>

namespace
{
    constexpr int autoMakeupPoints = 41; // -40 .. 0 dBFS in 1 dB steps

    // Gaussian weights centred on -16 dBFS, 8 dB wide: where programme material mostly sits.
    const std::array<float, autoMakeupPoints>& autoMakeupWeights()
    {
        static const auto weights = []
        {
            std::array<float, autoMakeupPoints> w {};
            for (int i = 0; i < autoMakeupPoints; ++i)
            {
                const auto level = (float) (i - 40);
                // A weight of 1 at -16 dBFS falls to about 0.61 at -24 and -8, and to about 0.14
                // at 0 dBFS.
                const auto x = (level + 16.0f) * 0.125f;
                w[(size_t) i] = std::exp (-0.5f * (x * x));
            }
            return w;
        }();
        return weights;
    }

    bool allFinite (std::initializer_list<float> values) noexcept
    {
        for (auto v : values)
            if (! std::isfinite (v))
                return false;
        return true;
    }
}

CompressorEngine::CompressorEngine()
{
    autoMakeupWeights(); // built here, never first on the audio thread
}

float CompressorEngine::currentMakeupGain() const noexcept
{
    const auto d = autoGain ? makeupDb + autoMakeupDb.load() : makeupDb;
    // +6 dB gives about 2.0; a NaN sum fails the comparison and gives 0.
    return d > -100.0f ? std::pow (10.0f, d * 0.05f) : 0.0f;
}

void CompressorEngine::reset()
{
    // Ramps jump instead of gliding, so nothing fades in from values used before the reset.
    envDb = 0.0f;
    makeupSmoother.jumpTo (currentMakeupGain());
    mixSmoother.jumpTo (mix);
    styleSmoother.jumpTo (style);
    driveSmoother.jumpTo (drive);
    warmthSmoother.jumpTo (warmth);
    toneSmoother.jumpTo (tone);
    impactSmoother.jumpTo (impact);
    bypassSmoother.jumpTo (bypass ? 1.0f : 0.0f);
    deltaSmoother.jumpTo (colorDelta ? 1.0f : 0.0f);

    toneLpState[0] = toneLpState[1] = 0.0f;
    dcState[0] = dcState[1] = {};
    grMeterDb = 0.0f;
    inputPeak = 0.0f;
    outputPeak = 0.0f;

    lowSplit.reset();
    highSplit.reset();
}

void CompressorEngine::updateAutoMakeup()
{
    // Dropping the valid flag forces a fresh estimate when automatic gain returns, even with
    // unchanged settings.
    if (! autoGain)
    {
        autoMakeupDb = 0.0f;
        autoMakeupValid = false;
        return;
    }

    // Compared with the values of the last computation, not of the last block, so a slow drift
    // still adds up to a refresh.
    const bool stale = std::abs (thresholdDb - cachedThresholdDb) > 0.01f
                    || std::abs (ratio - cachedRatio) > 0.01f
                    || std::abs (kneeDb - cachedKneeDb) > 0.01f
                    || std::abs (style - cachedStyle) > 0.005f
                    || std::abs (attackMs - cachedAttackMs) > 0.05f
                    || std::abs (releaseMs - cachedReleaseMs) > 0.5f
                    || ! autoMakeupValid;

    if (! stale)
        return;

    const auto w = GainComputer::StyleWeights<float>::fromStyle (style);
    const GainComputer::Curve<float> curve { thresholdDb, ratio, kneeDb };
    const auto& weights = autoMakeupWeights();

    float sum = 0.0f, total = 0.0f;

    for (int i = 0; i < autoMakeupPoints; ++i)
    {
        const auto weight = weights[(size_t) i];
        // The curve returns 0 or less, so subtracting sums the reduction as a positive number.
        sum = sum - curve.gainChangeDb ((float) (i - 40), w) * weight;
        total = total + weight;
    }

    const auto mean = total > 0.0f ? sum / total : 0.0f;

    // Slow attacks and fast releases reduce less in practice: 10 ms and 100 ms scale the mean by
    // about 0.92 * 0.92 = 0.85.
    auto v = (1.0f - 0.22f * attackMs / (attackMs + 18.0f)) * mean
           * (0.85f + 0.15f * releaseMs / (releaseMs + 120.0f));

    // A mean of 10 dB adds 0.8 dB at full OPTO; the extra stops growing at 15 dB.
    if (w.opto > 0.001f && mean > 1.0f)
        v = v + w.opto * std::min (0.08f * mean, 1.2f);

    autoMakeupDb = juce::jlimit (0.0f, 36.0f, v);

    cachedThresholdDb = thresholdDb;
    cachedRatio = ratio;
    cachedKneeDb = kneeDb;
    cachedStyle = style;
    cachedAttackMs = attackMs;
    cachedReleaseMs = releaseMs;
    autoMakeupValid = true;
}

void CompressorEngine::recoverNonFiniteState (bool crossoverOutputsFinite) noexcept
{
    if (! std::isfinite (envDb))
        envDb = 0.0f;

    for (int slot = 0; slot < 2; ++slot)
    {
        if (! allFinite ({ toneLpState[slot], dcState[slot].previousInput, dcState[slot].previousOutput }))
        {
            toneLpState[slot] = 0.0f;
            dcState[slot] = {};
        }
    }

    // The filters are judged by their outputs, and both restart together.
    if (! crossoverOutputsFinite)
    {
        lowSplit.reset();
        highSplit.reset();
    }

    // One bad meter value clears all three.
    if (! allFinite ({ inputPeak.load(), outputPeak.load(), grMeterDb.load() }))
    {
        inputPeak = 0.0f;
        outputPeak = 0.0f;
        grMeterDb = 0.0f;
    }
}
