#include "SpanPaint.h"

#include <cmath>

namespace
{
// How far (in pixels) a gradient's ends may lie off one line along an axis.
constexpr float axisTolerance = 0.001f;
} // namespace

bool SpanPaint::supports (const juce::FillType& fill, const juce::AffineTransform& toPixels)
{
    if (fill.isTiledImage())
        return false;
    if (! fill.isGradient())
        return true;

    const auto& gradient = *fill.gradient;
    const auto p1 = gradient.point1.transformedBy (toPixels), p2 = gradient.point2.transformedBy (toPixels);
    const auto alongX = std::abs (p1.y - p2.y) < axisTolerance, alongY = std::abs (p1.x - p2.x) < axisTolerance;
    return ! gradient.isRadial && fill.getOpacity() >= 1.0f && alongX != alongY;
}

// The framework's linear gradient: a lookup table of three entries per pixel of the gradient's
// length, read at each pixel's corner (the transform moved by half a pixel) in fixed point.
SpanPaint::SpanPaint (const juce::FillType& fill, const juce::AffineTransform& toPixels, int width, int height)
{
    if (! fill.isGradient())
    {
        solid = fill.colour.getPixelARGB();
        return;
    }

    const auto& gradient = *fill.gradient;
    const auto t = toPixels.translated (-0.5f, -0.5f);

    juce::HeapBlock<juce::PixelARGB> lookup;
    const auto numEntries = gradient.createLookupTable (t, lookup) - 1;

    auto p1 = gradient.point1, p2 = gradient.point2;
    p1.applyTransform (t);
    p2.applyTransform (t);

    byRow = std::abs (p1.x - p2.x) < axisTolerance;
    byColumn = ! byRow;

    const auto length = byRow ? p2.y - p1.y : p2.x - p1.x;
    const auto scale = juce::roundToInt ((double) ((juce::int64) numEntries << 12) / (double) length);
    const auto start = juce::roundToInt ((byRow ? p1.y : p1.x) * (float) scale);

    const auto count = byRow ? height : width;
    table.resize ((size_t) juce::jmax (0, count));
    for (int i = 0; i < count; ++i)
        table[(size_t) i] = lookup[juce::jlimit (0, numEntries, (i * scale - start) >> 12)];
}
