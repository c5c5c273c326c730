#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ChainProcessor.h"
#include "ParameterSpecs.h"
#include "presets/PresetManager.h"

#include <array>

// The plug-in as the host sees it: buses, parameters, state and editor. Its signal work is the
// ChainProcessor it is: each block, the parameters' values go in as ChainSettings.
class QuorvaneAudioProcessor : public juce::AudioProcessor,
                               public ChainProcessor
{
public:
    static const juce::String ID_THRESHOLD;
    static const juce::String ID_RATIO;
    static const juce::String ID_ATTACK;
    static const juce::String ID_RELEASE;
    static const juce::String ID_KNEE;
    static const juce::String ID_MAKEUP;
    static const juce::String ID_MIX;
    static const juce::String ID_STYLE;
    static const juce::String ID_STYLE_LOCK;
    static const juce::String ID_AUTO_GAIN;
    static const juce::String ID_COLOR_ENABLE;
    static const juce::String ID_COLOR_DRIVE;
    static const juce::String ID_COLOR_WARMTH;
    static const juce::String ID_COLOR_TONE;
    static const juce::String ID_BAND_LOW;
    static const juce::String ID_BAND_HIGH;
    static const juce::String ID_BYPASS;
    static const juce::String ID_COLOR_DELTA;
    static const juce::String ID_COLOR_IMPACT;
    static const juce::String ID_CHART_ENABLE;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    QuorvaneAudioProcessor();
    ~QuorvaneAudioProcessor() override;

    const juce::String getName() const override { return "Quorvane"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // Only an LV2 host reaches it: its enabled port off (see getBypassParameter).
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // A program without a name is an error in the VST3 contract, and hosts list it as a blank.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

private:
    void processBlockWithHostBypass (juce::AudioBuffer<float>& buffer, bool hostBypass);

    // Each parameter's value as the tree holds it, and the ChainSettings field it goes to.
    struct ParameterSource
    {
        const std::atomic<float>* value = nullptr;
        float ChainSettings::* field = nullptr;
    };

    std::array<ParameterSource, ParameterSpecs::count> parameterSources {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessor)
};
