#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// Runs the signal through a fixture in blocks of blockSize, each processed in place, and returns
// the output (the last block may be shorter).
template <typename Fixture>
juce::AudioBuffer<float> runInBlocks (Fixture& fixture, const juce::AudioBuffer<float>& signal, int blockSize)
{
    juce::AudioBuffer<float> output (signal);
    juce::AudioBuffer<float> block (signal.getNumChannels(), blockSize);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, signal.getNumSamples() - start);
        block.setSize (signal.getNumChannels(), n, false, false, true);
        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, signal, ch, start, n);

        fixture.process (block);

        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    return output;
}
