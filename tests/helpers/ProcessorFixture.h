#pragma once

#include "processor/QuorvaneAudioProcessor.h"

// A processor driven the way a host drives it: parameters through apvts (as automation would),
// preparation with a rate and a largest block size, audio in blocks processed in place.
class ProcessorFixture
{
public:
    // numChannels 1 sets a mono layout on both buses; 2 keeps the stereo default.
    explicit ProcessorFixture (double sampleRate = 48000.0, int maxBlockSize = 512, int numChannels = 2);

    // Sets a parameter in its own units the way host automation does: through the parameter,
    // notifying the host.
    static void setParameter (QuorvaneAudioProcessor& p, const juce::String& id, float value);

    void set (const juce::String& id, float value);
    float get (const juce::String& id) const;

    // Prepares again; the engine keeps the settings its last block read.
    void prepare (double sampleRate, int maxBlockSize);

    void process (juce::AudioBuffer<float>& block);

    // Runs the signal through in blocks of blockSize and returns the output.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& signal, int blockSize);

    // One block of nothing: reads the parameters into the engine without processing audio.
    void readParameters();

    // Makes the current parameters the engine's settings and starts from rest with every ramp
    // at its target, as if the instance had always run with them.
    void settleAtCurrentParameters();

    CompressorEngine& engine() noexcept { return processor.engine; }

    QuorvaneAudioProcessor processor;
    double sampleRate;
    int maxBlockSize;

private:
    juce::MidiBuffer midi;
};
