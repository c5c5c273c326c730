#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws an opaque picture (every pixel's alpha full) at full opacity. Where the context is a
// WindowRenderer (the software renderer a window of this plug-in paints through) drawing into an
// ARGB image, the picture lands there at a whole-pixel offset and the clip is rectangles, its rows
// are copied straight in: the framework blends an ARGB picture a pixel at a time even where it is
// opaque, which adds a fifth to a third to the chart's tick. Blending an opaque pixel over anything
// gives that pixel, so the window shows the same either way; elsewhere the framework draws it.
struct OpaqueImage
{
    static void draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

    // The copy alone: false, drawing nothing, where it cannot stand for the framework's drawing.
    static bool copy (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

    // False leaves every picture to the framework (for tests comparing the two).
    static bool copyEnabled;
};
