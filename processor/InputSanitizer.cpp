#include "InputSanitizer.h"

void InputSanitizer::copy (const float* source, float* destination, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        destination[i] = sanitize (source[i]);
}
