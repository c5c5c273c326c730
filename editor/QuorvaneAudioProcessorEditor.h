#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorvaneAudioProcessor;

// The plug-in window: 1060 x 750.
class QuorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuorvaneAudioProcessorEditor (QuorvaneAudioProcessor&);
    ~QuorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    QuorvaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessorEditor)
};
