#pragma once

#include "processor/ChainProcessor.h"
#include "processor/ParameterSpecs.h"

// The chain driven without the plug-in's processor, as ProcessorFixture drives the processor:
// parameters set by identifier in their own units, stored the way the parameter tree stores them
// (ParameterSpecs' ranges, snapped and clamped, through the normalised value), preparation with a
// rate and a largest block size, audio in blocks processed in place. For builds that leave the
// processor's framework modules out (the arm64 run under qemu-user).
class ChainDriver
{
public:
    // numChannels: the buses' channels, 1 (mono) or 2.
    explicit ChainDriver (double sampleRate = 48000.0, int maxBlockSize = 512, int numChannels = 2);

    // The value a parameter of the tree holds after a host sets it to value in its own units.
    static float asParameterTreeStores (const ParameterSpec& spec, float value);

    void set (const juce::String& id, float value);
    float get (const juce::String& id) const;

    void prepare (double sampleRate, int maxBlockSize);
    void process (juce::AudioBuffer<float>& block);
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& signal, int blockSize);

    // One block of nothing: reads the settings into the engine without processing audio.
    void readParameters();

    // Makes the current settings the engine's and starts from rest with every ramp at its target.
    void settleAtCurrentParameters();

    CompressorEngine& engine() noexcept { return processor.engine; }

    ChainProcessor processor;
    ChainSettings settings;
    double sampleRate;
    int maxBlockSize;
    int numChannels;
};
