#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What the span drawing (PlotSpans, TraceStroke, ColumnRows) fills a shape with: one colour, or a
// linear gradient along either axis of the picture at full opacity, set up as the framework sets
// one up under the same transform; and how a pixel covered by a share of a shape takes it, in the
// framework's blend arithmetic.
class SpanPaint
{
public:
    // Whether the spans can draw fill under toPixels (the shapes' coordinates to the picture's
    // pixels); anything else is left to the framework (SpanGraphics).
    static bool supports (const juce::FillType& fill, const juce::AffineTransform& toPixels);

    // fill must be one supports() accepts; width and height: the picture's.
    SpanPaint (const juce::FillType& fill, const juce::AffineTransform& toPixels, int width, int height);

    juce::PixelARGB at (int x, int y) const noexcept
    {
        return byRow ? table[(size_t) y] : (byColumn ? table[(size_t) x] : solid);
    }
    bool uniformAlongRows() const noexcept { return ! byColumn; }
    bool uniformDownColumns() const noexcept { return ! byRow; }

    // Where the colour changes from row to row: the colours of rows y to y + 3, next to each
    // other, so they can be read at once; null elsewhere, or where they run past the table.
    const juce::PixelARGB* fourRowsFrom (int y) const noexcept
    {
        return byRow && y >= 0 && (size_t) y + 4 <= table.size() ? table.data() + y : nullptr;
    }

    // A pixel covered by the share a (0 to 1), counted as the framework's edge tables count it:
    // in 256 steps, with 255 and up blended whole.
    static int coverageLevel (float a) noexcept
    {
        return a >= 1.0f ? 255 : juce::jmin (255, (int) (a * 256.0f + 0.001f));
    }

    static void blendCovered (juce::PixelARGB* pixel, juce::PixelARGB colour, float a) noexcept
    {
        blendAtLevel (pixel, colour, coverageLevel (a));
    }

    // The same for a share already counted as a level (0 to 255).
    static void blendAtLevel (juce::PixelARGB* pixel, juce::PixelARGB colour, int level) noexcept
    {
        if (level >= 255)
            pixel->blend (colour);
        else if (level > 0)
            pixel->blend (colour, (juce::uint32) level);
    }

private:
    juce::PixelARGB solid;
    std::vector<juce::PixelARGB> table;
    bool byRow = false, byColumn = false;
};
