#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "ChainKernels.h"
#include "ChainSettings.h"
#include "CompressorEngine.h"
#include "SpectrumFifo.h"

#include <limits>

// What the plug-in does to each block, free of the plug-in framework's processor, parameter and
// GUI classes: the block's settings in (ChainSettings), the engine's targets, coefficients,
// crossover cutoffs, automatic makeup and fades set from them, then the chain run sample by sample
// in place, the meters published and the spectrum queues fed. Real-time safe: nothing here
// allocates once prepared for the block size.
class ChainProcessor
{
public:
    // numChannels: the channels of the output bus (the colour delta keeps one per channel).
    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock, int numChannels);
    void release();

    // The chain over the buffer's first two channels (a mono buffer is both), in place.
    void process (const ChainSettings& settings, juce::AudioBuffer<float>& buffer);

    // The colouration's contribution of the last block, per channel (what colorDeltaFifo is fed).
    const juce::AudioBuffer<float>& getColorDeltaBuffer() const noexcept { return colorDeltaBuffer; }

    CompressorEngine engine;
    // The chain's vector kernels for this processor's widest instruction set (tests may point it
    // at the baseline set to compare the two).
    const ChainKernels* chainKernels = &ChainKernels::forThisProcessor();
    SpectrumFifo inputFifo;
    SpectrumFifo outputFifo;
    SpectrumFifo colorDeltaFifo;

private:
    void updateEngine (const ChainSettings& settings);
    void runChain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

    juce::AudioBuffer<float> colorDeltaBuffer;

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
};
