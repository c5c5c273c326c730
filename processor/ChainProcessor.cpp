#include "ChainProcessor.h"

#include "InputSanitizer.h"

namespace
{
    // A switch parameter holds 0 or 1.
    bool isOn (float value) noexcept
    {
        return value > 0.5f;
    }
}

void ChainProcessor::prepare (double sampleRate, int maximumExpectedSamplesPerBlock, int numChannels)
{
    // "not greater than 0" also catches a rate that is not a number
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    engine.sampleRate = rate;

    auto stepsFor = [rate] (double seconds) { return (int) std::floor (seconds * rate); };

    for (auto* ramp : { &engine.makeupSmoother, &engine.mixSmoother, &engine.driveSmoother,
                        &engine.warmthSmoother, &engine.toneSmoother, &engine.impactSmoother })
        ramp->setLength (stepsFor (0.02));

    engine.styleSmoother.setLength (stepsFor (0.03));
    engine.bypassSmoother.setLength (stepsFor (0.015));
    engine.deltaSmoother.setLength (stepsFor (0.015));

    engine.lowSplit.prepare (rate);
    engine.highSplit.prepare (rate);

    engine.toneLpCoef = std::exp (-5026.5483f / (float) rate);

    engine.reset();

    if (colorDeltaBuffer.getNumChannels() != numChannels
        || colorDeltaBuffer.getNumSamples() != maximumExpectedSamplesPerBlock)
        colorDeltaBuffer.setSize (numChannels, juce::jmax (0, maximumExpectedSamplesPerBlock));

    inputFifo.reset();
    outputFifo.reset();
    colorDeltaFifo.reset();
}

void ChainProcessor::release()
{
    engine.reset();
    inputFifo.reset();
    outputFifo.reset();
    colorDeltaFifo.reset();
}

void ChainProcessor::process (const ChainSettings& settings, juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const bool chartOn = isOn (settings.chartEnable);

    if (chartOn)
        inputFifo.pushBlock (buffer, numSamples);

    updateEngine (settings);

    // Reuses its memory whenever the block fits what was prepared.
    colorDeltaBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
    colorDeltaBuffer.clear();

    if (buffer.getNumChannels() > 0 && numSamples > 0)
        runChain (buffer, juce::jmin (2, buffer.getNumChannels()), numSamples);

    if (chartOn)
    {
        outputFifo.pushBlock (buffer, numSamples);
        colorDeltaFifo.pushBlock (colorDeltaBuffer, numSamples);
    }
}

void ChainProcessor::updateEngine (const ChainSettings& s)
{
    auto& e = engine;

    // Either bypass fades to the dry input; neither undoes the other.
    e.hostBypass = s.hostBypass;
    e.bypass = s.hostBypass || isOn (s.bypass);
    e.bypassSmoother.setTarget (e.bypass ? 1.0f : 0.0f);

    e.thresholdDb = s.threshold;
    e.ratio = std::max (s.ratio, 1.0f);
    e.kneeDb = std::max (s.knee, 0.0f);
    e.makeupDb = s.makeup;
    e.mix = juce::jlimit (0.0f, 1.0f, s.mix * 0.01f);
    e.autoGain = isOn (s.autoGain);

    e.attackMs = std::max (s.attack, 0.1f);
    e.releaseMs = std::max (s.release, 1.0f);

    const auto fs = (float) e.sampleRate;
    const auto a = e.attackMs * 0.001f;
    const auto r = e.releaseMs * 0.001f;
    const auto slowReleaseSeconds = 5.0f * r > 0.1f ? 5.0f * r : 0.1f;
    const auto fastAttackSeconds = 0.35f * a > 0.00005f ? 0.35f * a : 0.00005f;
    // Four exponentials are a noticeable share of a short block: computed again only when a time
    // or the rate moved (the same inputs would give the same coefficients).
    if (! (a == coefficientInputs[0] && r == coefficientInputs[1] && fs == coefficientInputs[2]))
    {
        e.attackCoef = std::exp (-1.0f / (a * fs));
        e.releaseCoef = std::exp (-1.0f / (r * fs));
        e.slowReleaseCoef = std::exp (-1.0f / (slowReleaseSeconds * fs));
        e.fastAttackCoef = std::exp (-1.0f / (fastAttackSeconds * fs));
        coefficientInputs[0] = a;
        coefficientInputs[1] = r;
        coefficientInputs[2] = fs;
    }

    // The style setting is still the previous block's here; step 19 below catches a style move.
    e.updateAutoMakeup();
    e.makeupSmoother.setTarget (e.currentMakeupGain());
    e.mixSmoother.setTarget (e.mix);

    e.colorEnable = isOn (s.colorEnable);
    e.colorDelta = isOn (s.colorDelta);

    e.drive = juce::jlimit (0.0f, 1.0f, s.colorDrive * 0.01f);
    e.warmth = juce::jlimit (0.0f, 1.0f, s.colorWarmth * 0.01f);
    e.tone = juce::jlimit (-1.0f, 1.0f, s.colorTone * 0.02f);
    e.impact = juce::jlimit (0.0f, 3.0f, s.colorImpact * 0.01f);
    e.driveSmoother.setTarget (e.drive);
    e.warmthSmoother.setTarget (e.warmth);
    e.toneSmoother.setTarget (e.tone);
    e.impactSmoother.setTarget (e.impact);

    e.deltaSmoother.setTarget (e.colorDelta ? 1.0f : 0.0f);

    const auto lowHz = std::max (s.bandLow, 20.0f);
    const auto highHz = std::max (s.bandHigh, lowHz + 5.0f);
    e.bandLowHz = lowHz;
    e.bandHighHz = highHz;
    e.bandActive = lowHz > 22.0f || highHz < 19800.0f;

    if (e.sampleRate > 0.0)
    {
        // Cutoffs stay below Nyquist whatever the band limits say.
        const auto nyquistGuard = (float) (0.48 * e.sampleRate);
        const auto lowCutoff = lowHz < 20.0f ? 20.0f : std::min (nyquistGuard - 20.0f, lowHz);
        const auto highCutoff = highHz < lowCutoff + 5.0f ? lowCutoff + 5.0f : std::min (nyquistGuard, highHz);

        if (e.lowSplit.getCutoffFrequency() != lowCutoff)
            e.lowSplit.setCutoffFrequency (lowCutoff);
        if (e.highSplit.getCutoffFrequency() != highCutoff)
            e.highSplit.setCutoffFrequency (highCutoff);
    }

    e.style = juce::jlimit (0.0f, 2.0f, s.style);
    e.styleSmoother.setTarget (e.style);

    if (e.autoGain && std::abs (e.style - e.cachedStyle) > 0.005f)
    {
        e.updateAutoMakeup();
        e.makeupSmoother.setTarget (e.currentMakeupGain());
    }
}

namespace
{
    // A ramp's values over the next n samples: one value while it stands, else each step in an
    // array padded with its last value to a whole number of vectors.
    ChainValues rampValues (LinearRamp& ramp, float* storage, int n) noexcept
    {
        if (! ramp.isSmoothing())
            return { nullptr, ramp.target };

        for (int k = 0; k < n; ++k)
            storage[k] = ramp.next();
        std::fill (storage + n, storage + ChainRun::capacity, storage[n - 1]);
        return { storage, 0.0f };
    }
}

void ChainProcessor::runChain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    auto& e = engine;
    auto& b = runBuffers;
    constexpr int capacity = ChainRun::capacity;

    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (numChannels - 1) };
    float* deltaChannels[2] = { nullptr, nullptr };
    const auto numDeltaChannels = std::min (numChannels, colorDeltaBuffer.getNumChannels());
    for (int c = 0; c < numDeltaChannels; ++c)
        deltaChannels[c] = colorDeltaBuffer.getWritePointer (c);

    ChainRun r;
    r.numChannels = numChannels;
    r.thresholdDb = e.thresholdDb;
    r.ratio = e.ratio;
    r.kneeDb = e.kneeDb;
    r.attackCoef = e.attackCoef;
    r.releaseCoef = e.releaseCoef;
    r.fastAttackCoef = e.fastAttackCoef;
    r.slowReleaseCoef = e.slowReleaseCoef;
    r.colorEnable = e.colorEnable;
    r.colorDelta = e.colorDelta;
    r.toneLpCoef = e.toneLpCoef;
    r.bandActive = e.bandActive;
    r.lowActive = e.bandLowHz > 22.0f;
    r.highActive = e.bandHighHz < 19800.0f;
    r.envDb = e.envDb;
    for (int c = 0; c < 2; ++c)
    {
        r.toneLpState[c] = e.toneLpState[c];
        r.dcPreviousInput[c] = e.dcState[c].previousInput;
        r.dcPreviousOutput[c] = e.dcState[c].previousOutput;
    }
    r.lowSplit = &e.lowSplit;
    r.highSplit = &e.highSplit;

    // Peaks below this lie more than 1 dB under the widest possible knee, where the curve gives
    // exactly 0 dB: they need neither the logarithm nor the curve. 0 when the floor would reach
    // the -100 dB that silence reads as.
    if (! (e.thresholdDb == quietPeakInputs[0] && e.kneeDb == quietPeakInputs[1]))
    {
        const auto quietFloorDb = (double) e.thresholdDb - 0.75 * (double) e.kneeDb - 1.0;
        quietPeak = quietFloorDb > -100.0 ? (float) std::pow (10.0, quietFloorDb / 20.0) : 0.0f;
        quietPeakInputs[0] = e.thresholdDb;
        quietPeakInputs[1] = e.kneeDb;
    }
    r.quietPeak = quietPeak;

    for (int start = 0; start < numSamples; start += capacity)
    {
        const auto n = std::min (capacity, numSamples - start);
        r.numSamples = n;

        for (int c = 0; c < numChannels; ++c)
        {
            // The chain, its dry path and the bypass fade all read this copy: a bad input sample
            // is silence for each of them (the spectrum queue sanitizes what it is given itself).
            InputSanitizer::copy (channels[c] + start, b.dry[c], n);
            std::fill (b.dry[c] + n, b.dry[c] + capacity, 0.0f);
            r.dry[c] = b.dry[c];
            r.out[c] = b.out[c];
            r.delta[c] = deltaChannels[c] != nullptr ? b.delta[c] : nullptr;
        }

        r.style = rampValues (e.styleSmoother, b.style, n);
        r.makeup = rampValues (e.makeupSmoother, b.makeup, n);
        r.mix = rampValues (e.mixSmoother, b.mix, n);
        r.drive = rampValues (e.driveSmoother, b.drive, n);
        r.warmth = rampValues (e.warmthSmoother, b.warmth, n);
        r.tone = rampValues (e.toneSmoother, b.tone, n);
        r.impact = rampValues (e.impactSmoother, b.impact, n);
        r.deltaMix = rampValues (e.deltaSmoother, b.deltaMix, n);
        r.bypassMix = rampValues (e.bypassSmoother, b.bypassMix, n);
        r.colourSetupMoves = r.drive.samples != nullptr || r.impact.samples != nullptr || r.deltaMix.samples != nullptr;

        chainKernels->run (r, chainScratch);

        for (int c = 0; c < numChannels; ++c)
        {
            std::copy (b.out[c], b.out[c] + n, channels[c] + start);
            if (deltaChannels[c] != nullptr)
                std::copy (b.delta[c], b.delta[c] + n, deltaChannels[c] + start);
        }
    }

    e.envDb = r.envDb;
    for (int c = 0; c < 2; ++c)
    {
        e.toneLpState[c] = r.toneLpState[c];
        e.dcState[c].previousInput = r.dcPreviousInput[c];
        e.dcState[c].previousOutput = r.dcPreviousOutput[c];
    }

    e.grMeterDb = (1.0f - e.bypassSmoother.current) * r.blockMaxGr;
    e.inputPeak = std::max (0.92f * e.inputPeak.load(), r.blockInPeak);
    e.outputPeak = std::max (0.92f * e.outputPeak.load(), r.blockOutPeak);

    // Each band of the last sample on its own: a sum of large finite bands could overflow and
    // reset healthy filters.
    e.recoverNonFiniteState (r.lastBandsFinite);
}
