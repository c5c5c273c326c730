#include "InputSanitizer.h"

void InputSanitizer::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto held = x < -limit ? -limit : (limit < x ? limit : x);
        // x - x is 0 for every finite x (denormals too) and not a number for infinity and NaN.
        samples[i] = x - x == 0.0f ? held : 0.0f;
    }
}
