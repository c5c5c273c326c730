#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ChainKernels.h"
#include "CompressorEngine.h"
#include "SpectrumFifo.h"
#include "presets/PresetManager.h"

class QuorvaneAudioProcessor : public juce::AudioProcessor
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
    CompressorEngine engine;
    // The chain's vector kernels for this processor's widest instruction set (tests may point it
    // at the baseline set to compare the two).
    const ChainKernels* chainKernels = &ChainKernels::forThisProcessor();
    SpectrumFifo inputFifo;
    SpectrumFifo outputFifo;
    SpectrumFifo colorDeltaFifo;

    // The colouration's contribution of the last block, per channel (what colorDeltaFifo is fed).
    const juce::AudioBuffer<float>& getColorDeltaBuffer() const noexcept { return colorDeltaBuffer; }

private:
    void processBlockWithHostBypass (juce::AudioBuffer<float>& buffer, bool hostBypass);
    void updateEngine (bool hostBypass);
    void runChain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

    juce::AudioBuffer<float> colorDeltaBuffer;

    std::atomic<float>* thresholdParam = nullptr;
    std::atomic<float>* ratioParam = nullptr;
    std::atomic<float>* attackParam = nullptr;
    std::atomic<float>* releaseParam = nullptr;
    std::atomic<float>* kneeParam = nullptr;
    std::atomic<float>* makeupParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* styleParam = nullptr;
    std::atomic<float>* styleLockParam = nullptr;
    std::atomic<float>* autoGainParam = nullptr;
    std::atomic<float>* colorEnableParam = nullptr;
    std::atomic<float>* colorDriveParam = nullptr;
    std::atomic<float>* colorWarmthParam = nullptr;
    std::atomic<float>* colorToneParam = nullptr;
    std::atomic<float>* colorImpactParam = nullptr;
    std::atomic<float>* bandLowParam = nullptr;
    std::atomic<float>* bandHighParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;
    std::atomic<float>* colorDeltaParam = nullptr;
    std::atomic<float>* chartEnableParam = nullptr;

    // Input, output and colour-delta samples of one run, padded to whole vectors, and the values of
    // the ramps that move in it; with the kernels' working arrays, all the chain needs per block.
    struct alignas (64) RunBuffers
    {
        static constexpr int n = ChainRun::capacity;
        float dry[2][n], out[2][n], delta[2][n];
        float style[n], makeup[n], mix[n], drive[n], warmth[n], tone[n], impact[n], deltaMix[n], bypassMix[n];
    };

    RunBuffers runBuffers;
    ChainScratch chainScratch;

    // What the ballistics coefficients (attack and release in seconds, rate) and the quiet-peak
    // floor (threshold, knee) were last computed from; NaN forces the first computation.
    float coefficientInputs[3] = { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f };
    float quietPeakInputs[2] = { std::numeric_limits<float>::quiet_NaN(), 0.0f };
    float quietPeak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessor)
};
