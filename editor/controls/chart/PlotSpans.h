#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/controls/chart/SpanPaint.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// Draws the chart's live shapes (bars and their outlines, lines, the fills under and between the
// traces) straight into the plot's pixels (ARGB, device pixels), each pixel taking the share of
// its area the shape covers, with the framework's own blend and gradient arithmetic. Rectangles
// and rounded rectangles go row by row (a rounded corner's inset read at the row's middle); the
// fills go down each column, read at four quarter-columns, and the rows a column covers whole
// down to the bottom are blended as runs along the rows, four pixels at a time. The framework's
// drawing of the same shapes builds an edge table and a clip for each of a few hundred shapes a
// frame, which costs several times more.
class PlotSpans
{
public:
    using Paint = SpanPaint;

    explicit PlotSpans (const juce::Image::BitmapData& plotPixels);

    // SpanPaint::blendCovered for four pixels down a column from first, lineStride bytes apart,
    // each with its own colour and share, worked out at once: the same integer arithmetic.
    static void blendFourCovered (juce::uint8* first, int lineStride, const juce::PixelARGB* colours, const float* shares) noexcept;

    // A rectangle, a rounded rectangle and a rounded rectangle's outline (thickness wide,
    // centred on its edge), all in device pixels.
    void fillRect (juce::Rectangle<float> area, const Paint& paint);
    void fillRoundedRect (juce::Rectangle<float> area, float cornerSize, const Paint& paint);
    void strokeRoundedRect (juce::Rectangle<float> area, float cornerSize, float thickness, const Paint& paint);

    // The area below a trace (points left to right in device pixels) down to the bottom row,
    // the last point joined straight to (right, bottom).
    void fillBelow (const std::vector<juce::Point<float>>& trace, float right, const Paint& paint);

    // The area between a chain of points (left to right) and the straight line from its last
    // point back to chordEnd, straight below or above its first: a closed run of the overlay.
    void fillUnderChord (const std::vector<juce::Point<float>>& chain, juce::Point<float> chordEnd, const Paint& paint);

private:
    // A shape's rows in one quarter-column and the share of the quarter's width it covers.
    struct Quarter
    {
        float top = 0.0f, bottom = 0.0f, weight = 0.0f;
    };

    // Fills columns first to last (inclusive) with what quarterAt gives for each quarter-column
    // (its left and right edges in device x).
    template <typename QuarterAt>
    void fillColumns (int first, int last, const Paint& paint, QuarterAt&& quarterAt);

    void blendSettledRuns (int first, int last, const Paint& paint);
    void blendPixel (int x, int row, float a, const Paint& paint) noexcept;
    void blendRow (int row, int x0, int x1, float a, const Paint& paint) noexcept;
    void blendSpanOfRow (int row, float left, float right, float rowShare, const Paint& paint) noexcept;
    // The same span over rows from..to, each covered whole: its end columns down the rows.
    void blendSpanOfRows (int from, int to, float left, float right, const Paint& paint) noexcept;

    const juce::Image::BitmapData& pixels;
    std::vector<int> settledFrom; // per column: the first row covered whole down to the bottom
    std::vector<int> order, orderFrom;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, float>> ringRow; // an outline's row: its pixels and their shares
};
