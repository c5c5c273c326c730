#pragma once

#include "StereoCrossover.h"

// The signal chain of one run of up to ChainRun::capacity samples, processed stage by stage over
// arrays: detector, gain curve, ballistics, gain, colour, mix. One build holds the kernels for
// several instruction sets; ChainKernels::forThisProcessor() picks the widest the processor runs.
//
// Free of JUCE and of inline functions on purpose: the kernels are compiled once per instruction
// set, and an inline function shared with them could be linked in its wider-instruction copy.

// A per-sample setting over a run: an array when its ramp moves in this run, else one value.
struct ChainValues
{
    const float* samples = nullptr;
    float value = 0.0f;
};

struct ChainRun
{
    static constexpr int capacity = 128; // a multiple of every vector width in use

    int numSamples = 0;
    int numChannels = 1;

    // Input (dry) and output per channel, padded to capacity; the delta output may be null.
    const float* dry[2] = {};
    float* out[2] = {};
    float* delta[2] = {};

    ChainValues style, makeup, mix, drive, warmth, tone, impact, deltaMix, bypassMix;
    bool colourSetupMoves = false; // drive, impact or the delta fade moves in this run

    // Settings of the block.
    float thresholdDb = 0.0f, ratio = 1.0f, kneeDb = 0.0f, quietPeak = 0.0f;
    float attackCoef = 0.0f, releaseCoef = 0.0f, fastAttackCoef = 0.0f, slowReleaseCoef = 0.0f;
    bool colorEnable = false, colorDelta = false;
    float toneLpCoef = 0.0f;
    bool bandActive = false, lowActive = false, highActive = false;

    // Running state, read and written back.
    float envDb = 0.0f;
    float toneLpState[2] = {};
    float dcPreviousInput[2] = {}, dcPreviousOutput[2] = {};
    StereoCrossover* lowSplit = nullptr;
    StereoCrossover* highSplit = nullptr;

    // Block results, accumulated from run to run.
    float blockInPeak = 0.0f, blockMaxGr = 0.0f, blockOutPeak = 0.0f;
    bool lastBandsFinite = true; // the bands of the run's last sample
};

// Working arrays of one run; the processor owns one, so nothing is allocated per block.
struct alignas (64) ChainScratch
{
    static constexpr int n = ChainRun::capacity;

    float low[2][n], mid[2][n], high[2][n];
    float splitIn[n][4], splitLow[n][4], splitMid[n][4], splitHigh[n][4]; // both channels side by side
    float fet[n], opto[n], tube[n];
    float targetDb[n], envDb[n], gain[n], attackCoef[n], attackTerm[n], releaseTerm[n];
    float preGain[n], fetComp[n], optoComp[n], tubeComp[n], amount[n], active[n];
    float y[2][n], blend[2][n], dcOut[2][n];

    // The colour set-up of the last run whose ramps stood still, with what it was computed from:
    // its three powers are worth keeping while the settings stay.
    struct ConstantColour
    {
        bool valid = false;
        float drive = 0.0f, impact = 0.0f, deltaMix = 0.0f;
        bool colorEnable = false, colorDelta = false;
        bool active = false;
        float preGain = 0.0f, fetComp = 0.0f, optoComp = 0.0f, tubeComp = 0.0f, amount = 0.0f;
    } constantColour;
};

struct ChainKernels
{
    void (*run) (ChainRun&, ChainScratch&) noexcept;
    const char* name;

    // The kernels for the widest instruction set this processor and its operating system support.
    static const ChainKernels& forThisProcessor() noexcept;
};

// One per instruction set, each in its own translation unit. Every x86-64 build, the x86-64 slice
// of a universal macOS binary included, also holds the AVX2 kernels.
extern const ChainKernels chainKernelsBaseline;
#if defined(__x86_64__) || defined(_M_X64)
 #define QUORVANE_KERNELS_AVX2 1
extern const ChainKernels chainKernelsAvx2;
#endif
