/*
 * Derives the g, R2 and h coefficients that the chain's kernels read from the cutoff and the
 * sample rate. Setting a cutoff leaves the integrators as they are, while prepare also clears
 * them.
 */
#include "StereoCrossover.h"

#include <cmath>
#include <initializer_list>

StereoCrossover::StereoCrossover()
{
    update();
}

void StereoCrossover::prepare (double sampleRate)
{
    sampleRateHz = sampleRate;
    update();
    reset();
}

void StereoCrossover::reset()
{
    for (auto* s : { s1, s2, s3, s4 })
        s[0] = s[1] = 0.0f;
}

void StereoCrossover::setCutoffFrequency (float newCutoffHz)
{
    cutoffHz = newCutoffHz;
    update();
}

float StereoCrossover::getCutoffFrequency() const noexcept
{
    return cutoffHz;
}

// The same expressions and precisions as the JUCE filter: tangent in double, then float.
void StereoCrossover::update()
{
    constexpr double pi = 3.141592653589793238;
    // The tangent has its pole at half the sample rate, so the cutoff must stay below that.
    g = (float) std::tan (pi * (double) cutoffHz / sampleRateHz);
    R2 = (float) std::sqrt (2.0);
    h = (float) (1.0 / (1.0 + R2 * g + g * g));
}
