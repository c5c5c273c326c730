#pragma once

#include <juce_core/juce_core.h>

#include "LinearRamp.h"
#include "RelaxedFloat.h"
#include "StereoCrossover.h"

// Settings and running state of the compressor and its colouration. Plain data: the processor's
// block loop writes the settings, and the chain's kernels (ChainKernelsImpl.h) run the per-sample
// maths on a copy of the running state that it hands back; the editor reads the published
// RelaxedFloat fields from its timer.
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
    // The host's own bypass of the last block (an LV2 host's enabled port), for the editor.
    RelaxedAtomic<bool> hostBypass { false };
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

    // After a non-finite input the detector, crossover, tone and DC states can hold NaN or infinity
    // and would keep the output non-finite forever; this puts any such state back to rest.
    void recoverNonFiniteState (bool crossoverOutputsFinite) noexcept;
};
