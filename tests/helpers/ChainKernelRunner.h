#pragma once

#include "processor/ChainKernels.h"

#include <memory>
#include <vector>

// Drives one instruction set's chain kernels, the code the plug-in runs per sample, without the
// processor around them: hand-set settings and state, hand-made input, and what each stage computed
// (gain curve, ballistics, style weights, colour set-up and blend) kept sample by sample, so that a
// unit test can check one stage at a time on the shipped code.
class ChainKernelRunner
{
public:
    // The baseline kernels and, where this processor runs wider ones, the widest as well.
    static std::vector<const ChainKernels*> everyKernelSet();

    // A per-sample setting: one value, or one value per input sample (a ramp that moves).
    struct Setting
    {
        float value = 0.0f;
        std::vector<float> perSample = {};
    };

    // What the stages computed for each input sample; `blend` per channel.
    struct Stages
    {
        std::vector<float> fet, opto, tube, targetDb, envDb, gain;
        std::vector<float> active, preGain, fetComp, optoComp, tubeComp, amount;
        std::vector<float> blend[2];
    };

    // Starts with no gain change (ratio 1 and a threshold of +100 dB, hard knee), no makeup, fully
    // wet, the colour switched on with drive 0, no band limits and every state at rest.
    explicit ChainKernelRunner (const ChainKernels& kernels);

    // Runs one vector of samples per channel (one or two) through in runs of up to runLength
    // samples, carrying the state in `run` from each to the next, and returns the output.
    std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input,
                                             int runLength = ChainRun::capacity);

    // Block settings and the running state; process() fills in the rest.
    ChainRun run;
    Setting style { 0.0f }, makeup { 1.0f }, mix { 1.0f }, drive { 0.0f }, warmth { 0.5f }, tone { 0.0f },
            impact { 1.0f }, deltaMix { 0.0f }, bypassMix { 0.0f };

    // Of the last process() call.
    Stages stages;
    std::vector<std::vector<float>> delta;

private:
    const ChainKernels& kernels;
    std::unique_ptr<ChainScratch> scratch;
};
