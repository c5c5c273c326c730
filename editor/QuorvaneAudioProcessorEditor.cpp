#include "QuorvaneAudioProcessorEditor.h"

#include "processor/QuorvaneAudioProcessor.h"

QuorvaneAudioProcessorEditor::QuorvaneAudioProcessorEditor (QuorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (1060, 750);
}

QuorvaneAudioProcessorEditor::~QuorvaneAudioProcessorEditor() = default;

void QuorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15131a));
}
