#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws an opaque picture (every pixel's alpha full) at full opacity. Where the context is the
// software renderer drawing into an ARGB image (a window's peer on Linux, a test's image), the
// picture lands there pixel for pixel, and the clip is a list of rectangles, its rows are copied
// straight in: the framework blends an ARGB picture a pixel at a time even where it is opaque,
// which for the chart's plot costs a sixth of a frame. Blending an opaque pixel over anything gives
// that pixel, so the window shows the same either way; elsewhere the framework draws it.
struct OpaqueImage
{
    static void draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

    // The copy alone: false, drawing nothing, where it cannot stand for the framework's drawing.
    static bool copy (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);
};
