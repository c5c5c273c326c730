#pragma once

#include <juce_core/juce_core.h>

// Text of the circuit-style parameter: the pure circuit near 0, 1 and 2, otherwise the blend of the
// two neighbouring circuits in percent (lower circuit first; the two always sum to 100).
juce::String styleValueToText (float value, int maximumLength);
