/*
 * Builds deterministic test buffers and measures levels in them. The generators return new buffers
 * by value and share no state, so equal arguments give equal signals; the combined signal is made
 * from the sine and noise generators.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Test signals as multichannel buffers; every channel carries the same waveform unless stated.
namespace SignalGenerators
{
    inline juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate,
                                          double frequencyHz, float amplitude)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            // The phase comes from the sample index in double precision, so no rounding error
            // accumulates over long signals. At 48000 Hz a 12000 Hz sine reaches the full
            // amplitude at i = 1, a quarter of a cycle.
            const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);
            for (int ch = 0; ch < numChannels; ++ch)
                b.setSample (ch, i, value);
        }
        return b;
    }

    // Uniform noise, independent per channel, repeatable through the seed.
    inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::int64 seed)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        juce::Random random (seed);
        // One generator fills the channels in turn, so channel 0 stays the same for a given seed
        // and length however many channels follow. A draw of 0.75 with amplitude 0.1 becomes 0.05.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
        return b;
    }

    inline juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);
        return b;
    }

    // A sine carrying noise, so that the colouration and the crossovers see a full spectrum.
    inline juce::AudioBuffer<float> programme (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
    {
        // The peak stays within about 0.6, the sum of both amplitudes, which leaves headroom below
        // full scale.
        auto b = sine (numChannels, numSamples, sampleRate, 440.0, 0.5f);
        const auto n = noise (numChannels, numSamples, 0.1f, seed);
        for (int ch = 0; ch < numChannels; ++ch)
            b.addFrom (ch, 0, n, ch, 0, numSamples);
        return b;
    }

    // Largest absolute sample over all channels in the range, or 0 for a buffer without channels.
    inline float peak (const juce::AudioBuffer<float>& b, int start, int numSamples)
    {
        float p = 0.0f;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            p = std::max (p, b.getMagnitude (ch, start, numSamples));
        return p;
    }

    // For a sine of amplitude 0.5 over whole cycles this gives about 0.354.
    inline float rms (const juce::AudioBuffer<float>& b, int channel, int start, int numSamples)
    {
        return b.getRMSLevel (channel, start, numSamples);
    }
}
