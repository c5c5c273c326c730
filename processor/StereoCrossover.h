#pragma once

// Linkwitz-Riley crossover (two cascaded second-order TPT sections) for the engine's two band
// splits: the coefficients of juce::dsp::LinkwitzRileyFilter and its two channels' state, held in
// plain arrays. The chain's kernels run the per-sample recursion themselves, with both channels
// side by side in one register, so that the splits cost no std::vector access per sample.
//
// Deliberately free of JUCE and of inline functions: the chain's per-architecture kernels read
// the fields directly, and nothing of this header may be compiled with wider instructions.
class StereoCrossover
{
public:
    StereoCrossover();

    // Sample rate in Hz; recomputes the coefficients and clears the state.
    void prepare (double sampleRate);
    void reset();

    void setCutoffFrequency (float newCutoffHz);
    float getCutoffFrequency() const noexcept;

    float cutoffHz = 2000.0f;
    double sampleRateHz = 44100.0;
    float g = 0.0f, R2 = 0.0f, h = 0.0f;

    // Per channel: the first section's two integrators, then the second section's.
    float s1[2] = {}, s2[2] = {}, s3[2] = {}, s4[2] = {};

private:
    void update();
};
