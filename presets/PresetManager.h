#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Placeholder until the preset subsystem lands: the processor's construction already calls it.
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

    bool loadUserDefault() { return false; }

    juce::AudioProcessorValueTreeState& apvts;
    juce::String currentPresetName { "Default (Clean Studio)" };
};
