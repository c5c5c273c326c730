#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/controls/chart/SpanPaint.h"

#include <memory>
#include <vector>

// A spectrum trace stroked straight into an image's pixels. The trace runs left to right with a
// point about every pixel, so its stroke is a band a few rows tall in each pixel column: each
// column is measured at four points across it, where the band reaches from the trace's segments
// widened to the stroke's width (and round joins at its points) down to their lower edge, and
// the rows take their covered share. The framework's stroke of the same trace builds an outline
// whose edges cross each row many times over, which costs several times more.
class TraceStroke
{
public:
    TraceStroke();
    ~TraceStroke();

    // Blends the stroke of the trace (points in device pixels of pixels, x increasing) into
    // pixels (ARGB), strokeWidth device pixels wide, clipped to the image.
    void paint (const juce::Image::BitmapData& pixels, const std::vector<juce::Point<float>>& trace,
                float strokeWidth, const SpanPaint& paint);

private:
    // The stroke's segments and joins and each column's measured lanes, kept between strokes.
    struct Workspace;
    std::unique_ptr<Workspace> space;
};
