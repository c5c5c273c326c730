#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Single-writer, single-reader queue of mono samples from the audio thread to the editor's
// spectrum analysis. One slot always stays empty, so it holds at most capacity - 1 samples;
// when full it keeps its oldest samples and drops the newest.
class SpectrumFifo
{
public:
    static constexpr int capacity = 8192;

    SpectrumFifo();

    // Audio thread: appends the channel average of the buffer's first numSamples samples, each one
    // sanitized first (InputSanitizer): the analysis never sees a sample that is not finite.
    void pushBlock (const juce::AudioBuffer<float>& source, int numSamples) noexcept;

    // Reader thread: copies and consumes exactly numSamples of the oldest samples, or does nothing
    // and returns false when fewer are ready (or numSamples is negative).
    bool pullBlock (float* destination, int numSamples) noexcept;

    // Empties the queue; must not overlap a pull on the same queue.
    void reset() noexcept;

    int getNumReady() const noexcept { return fifo.getNumReady(); }

    juce::AbstractFifo fifo { capacity };
    std::vector<float> buffer;
};
