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

void StereoCrossover::processSample (int channel, float input, float& outputLow, float& outputHigh) noexcept
{
    const auto c = (size_t) channel;

    const auto yH = (input - (R2 + g) * s1[c] - s2[c]) * h;
    const auto yB = g * yH + s1[c];
    s1[c] = g * yH + yB;
    const auto yL = g * yB + s2[c];
    s2[c] = g * yB + yL;

    const auto yH2 = (yL - (R2 + g) * s3[c] - s4[c]) * h;
    const auto yB2 = g * yH2 + s3[c];
    s3[c] = g * yH2 + yB2;
    const auto yL2 = g * yB2 + s4[c];
    s4[c] = g * yB2 + yL2;

    outputLow = yL2;
    outputHigh = yL - R2 * yB + yH - yL2;
}

// The same expressions and precisions as the JUCE filter: tangent in double, then float.
void StereoCrossover::update()
{
    constexpr double pi = 3.141592653589793238;
    g = (float) std::tan (pi * (double) cutoffHz / sampleRateHz);
    R2 = (float) std::sqrt (2.0);
    h = (float) (1.0 / (1.0 + R2 * g + g * g));
}
