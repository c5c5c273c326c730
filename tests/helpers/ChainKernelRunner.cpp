/*
 * Feeds whole signals through one set of chain kernels in short runs and gathers the output, the
 * delta signal and the stages' intermediate values into vectors with one entry per input sample.
 * Each run gets freshly padded buffers and setting pointers, while the running state stays in the
 * public run member. Results are copied out of the shared scratch after each run, before the next
 * one overwrites it.
 */
#include "ChainKernelRunner.h"

#include <algorithm>
#include <stdexcept>

namespace
{
    constexpr int capacity = ChainRun::capacity;

    // A run's values of a setting, padded as the processor pads a moving ramp: with its last value.
    ChainValues runValues (const ChainKernelRunner::Setting& setting, int start, int n, float* storage)
    {
        // A null pointer marks a setting that stands still, with its single value beside it.
        if (setting.perSample.empty())
            return { nullptr, setting.value };

        std::copy (setting.perSample.begin() + start, setting.perSample.begin() + start + n, storage);
        // Reads storage[n - 1], so n must be at least 1. The returned pointer refers to storage,
        // which has to outlive the kernel call.
        std::fill (storage + n, storage + capacity, storage[n - 1]);
        return { storage, 0.0f };
    }

    void append (std::vector<float>& to, const float* from, int n)
    {
        to.insert (to.end(), from, from + n);
    }
}

std::vector<const ChainKernels*> ChainKernelRunner::everyKernelSet()
{
    std::vector<const ChainKernels*> sets { &chainKernelsBaseline };
    // Compares addresses, so the baseline is not listed twice where it is also this processor's
    // choice.
    if (&ChainKernels::forThisProcessor() != &chainKernelsBaseline)
        sets.push_back (&ChainKernels::forThisProcessor());
    return sets;
}

// The kernel set is kept by reference and must outlive the runner.
ChainKernelRunner::ChainKernelRunner (const ChainKernels& k)
    : kernels (k), scratch (std::make_unique<ChainScratch>())
{
    run.thresholdDb = 100.0f; // no sample reaches it, so that TUBE's growing ratio never starts either
    run.ratio = 1.0f;
    run.kneeDb = 0.0f;
    run.colorEnable = true;
}

// The delta and stage results are cleared on each call but the state in run is not, so a second
// call continues where the first ended. Bad arguments throw before anything is changed.
std::vector<std::vector<float>> ChainKernelRunner::process (const std::vector<std::vector<float>>& input, int runLength)
{
    const auto numChannels = (int) input.size();
    if (numChannels < 1 || numChannels > 2 || runLength < 1 || runLength > capacity)
        throw std::invalid_argument ("one or two channels, runs of 1 to ChainRun::capacity samples");

    // The first channel sets the length; a second one must hold as many samples.
    const auto numSamples = (int) input[0].size();
    for (const auto* setting : { &style, &makeup, &mix, &drive, &warmth, &tone, &impact, &deltaMix, &bypassMix })
        if (! setting->perSample.empty() && (int) setting->perSample.size() != numSamples)
            throw std::invalid_argument ("a per-sample setting needs one value per input sample");

    alignas (64) float dry[2][capacity], out[2][capacity], deltaOut[2][capacity];
    // One row per setting, so that the nine pointers handed to a run never share storage.
    alignas (64) float values[9][capacity];

    std::vector<std::vector<float>> output ((size_t) numChannels);
    delta.assign ((size_t) numChannels, {});
    stages = {};

    run.numChannels = numChannels;
    // Only drive, impact and deltaMix make the colour set-up move; a ramp on another setting
    // leaves it constant. The choice holds for the whole call.
    run.colourSetupMoves = ! (drive.perSample.empty() && impact.perSample.empty() && deltaMix.perSample.empty());

    for (int start = 0; start < numSamples; start += runLength)
    {
        // Ten samples with a runLength of 4 go through as 4, 4 and 2.
        const auto n = std::min (runLength, numSamples - start);
        run.numSamples = n;

        for (int c = 0; c < numChannels; ++c)
        {
            std::copy (input[(size_t) c].begin() + start, input[(size_t) c].begin() + start + n, dry[c]);
            // The audio tail is padded with silence, unlike the settings. Only n samples are
            // copied out below, so padding does not show up in the results.
            std::fill (dry[c] + n, dry[c] + capacity, 0.0f);
            run.dry[c] = dry[c];
            run.out[c] = out[c];
            run.delta[c] = deltaOut[c];
        }

        run.style = runValues (style, start, n, values[0]);
        run.makeup = runValues (makeup, start, n, values[1]);
        run.mix = runValues (mix, start, n, values[2]);
        run.drive = runValues (drive, start, n, values[3]);
        run.warmth = runValues (warmth, start, n, values[4]);
        run.tone = runValues (tone, start, n, values[5]);
        run.impact = runValues (impact, start, n, values[6]);
        run.deltaMix = runValues (deltaMix, start, n, values[7]);
        run.bypassMix = runValues (bypassMix, start, n, values[8]);

        kernels.run (run, *scratch);

        const auto& s = *scratch;
        for (int c = 0; c < numChannels; ++c)
        {
            append (output[(size_t) c], out[c], n);
            append (delta[(size_t) c], deltaOut[c], n);
            append (stages.blend[c], s.blend[c], n);
        }

        append (stages.fet, s.fet, n);
        append (stages.opto, s.opto, n);
        append (stages.tube, s.tube, n);
        append (stages.targetDb, s.targetDb, n);
        append (stages.envDb, s.envDb, n);
        append (stages.gain, s.gain, n);

        // A set-up that stands still is computed once and kept with what it was computed from.
        const auto& held = s.constantColour;
        // Repeats a held value n times, so these vectors keep one entry per sample whichever way
        // the set-up was computed.
        auto setUp = [&] (std::vector<float>& to, const float* perSample, float heldValue)
        {
            if (run.colourSetupMoves)
                append (to, perSample, n);
            else
                to.insert (to.end(), (size_t) n, heldValue);
        };

        // The held flag is a truth value, turned into 1 or 0 to match the per-sample form.
        setUp (stages.active, s.active, held.active ? 1.0f : 0.0f);
        setUp (stages.preGain, s.preGain, held.preGain);
        setUp (stages.fetComp, s.fetComp, held.fetComp);
        setUp (stages.optoComp, s.optoComp, held.optoComp);
        setUp (stages.tubeComp, s.tubeComp, held.tubeComp);
        setUp (stages.amount, s.amount, held.amount);
    }

    return output;
}
