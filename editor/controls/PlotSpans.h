#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// Draws the chart's live shapes (bars and their outlines, lines, the fills under and between the
// traces) straight into the plot's pixels (ARGB, device pixels), each pixel taking the share of
// its area the shape covers, with the framework's own blend and gradient arithmetic. Rectangles
// and rounded rectangles go row by row (a rounded corner's inset read at the row's middle); the
// fills go down each column, read at four quarter-columns, and the rows a column covers whole
// down to the bottom are blended as runs along the rows, where the compiler does several pixels
// at once. The framework's drawing of the same shapes builds an edge table and a clip for each of
// a few hundred shapes a frame, which costs several times more.
class PlotSpans
{
public:
    // What a shape is filled with: one colour, or a linear gradient along either axis, set up as
    // the framework sets one up under the same transform.
    class Paint
    {
    public:
        Paint (const juce::FillType& fill, const juce::AffineTransform& toPixels, int width, int height);

        juce::PixelARGB at (int x, int y) const noexcept
        {
            return byRow ? table[(size_t) y] : (byColumn ? table[(size_t) x] : solid);
        }
        bool uniformAlongRows() const noexcept { return ! byColumn; }

    private:
        juce::PixelARGB solid;
        std::vector<juce::PixelARGB> table;
        bool byRow = false, byColumn = false;
    };

    // A shape's extent in one quarter-column: up to three spans of rows (in device rows), each
    // with the share of the quarter's width it covers.
    struct Quarter
    {
        std::array<float, 3> top {}, bottom {}, weight {};
        int spans = 0;

        void add (float spanTop, float spanBottom, float spanWeight) noexcept
        {
            if (spans < 3 && spanBottom > spanTop && spanWeight > 0.0f)
            {
                top[(size_t) spans] = spanTop;
                bottom[(size_t) spans] = spanBottom;
                weight[(size_t) spans] = spanWeight;
                ++spans;
            }
        }
    };

    explicit PlotSpans (const juce::Image::BitmapData& plotPixels);

    int width() const noexcept { return pixels.width; }
    int height() const noexcept { return pixels.height; }

    // Fills columns first to last (inclusive) with what quarterAt gives for each quarter-column
    // (its left and right edges in device x).
    template <typename QuarterAt>
    void fillColumns (int first, int last, const Paint& paint, QuarterAt&& quarterAt);

    // A pixel covered by the share a (0 to 1), counted as the framework's edge tables count it:
    // in 256 steps, with 255 and up blended whole.
    static int coverageLevel (float a) noexcept
    {
        return a >= 1.0f ? 255 : juce::jmin (255, (int) (a * 256.0f + 0.001f));
    }

    static void blendCovered (juce::PixelARGB* pixel, juce::PixelARGB colour, float a) noexcept
    {
        const auto level = coverageLevel (a);
        if (level >= 255)
            pixel->blend (colour);
        else if (level > 0)
            pixel->blend (colour, (juce::uint32) level);
    }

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
    void blendSettledRuns (int first, int last, const Paint& paint);
    void blendPixel (int x, int row, float a, const Paint& paint) noexcept;
    void blendRow (int row, int x0, int x1, float a, const Paint& paint) noexcept;
    void blendSpanOfRow (int row, float left, float right, float rowShare, const Paint& paint) noexcept;

    const juce::Image::BitmapData& pixels;
    std::vector<float> coverage;
    std::vector<int> settledFrom; // per column: the first row covered whole down to the bottom
    std::vector<int> order;
    std::vector<std::pair<int, int>> runs;
};

template <typename QuarterAt>
void PlotSpans::fillColumns (int first, int last, const Paint& paint, QuarterAt&& quarterAt)
{
    const auto h = (float) pixels.height;
    first = juce::jmax (0, first);
    last = juce::jmin (pixels.width - 1, last);
    bool anySettled = false;

    for (int column = first; column <= last; ++column)
    {
        std::array<Quarter, 4> quarters;
        bool whole = true;
        float fullTop = 0.0f, fullBottom = h;

        for (int k = 0; k < 4; ++k)
        {
            const auto x0 = (float) column + 0.25f * (float) k;
            auto q = quarterAt (x0, x0 + 0.25f);
            for (int i = 0; i < q.spans; ++i)
            {
                q.top[(size_t) i] = juce::jlimit (0.0f, h, q.top[(size_t) i]);
                q.bottom[(size_t) i] = juce::jlimit (0.0f, h, q.bottom[(size_t) i]);
            }
            whole = whole && q.spans == 1 && q.weight[0] >= 1.0f;
            if (q.spans > 0)
            {
                fullTop = juce::jmax (fullTop, q.top[0]);
                fullBottom = juce::jmin (fullBottom, q.bottom[0]);
            }
            quarters[(size_t) k] = q;
        }

        // Rows inside every quarter's one span are covered whole.
        auto fullFrom = whole ? (int) std::ceil (fullTop) : pixels.height;
        auto fullTo = whole ? (int) std::floor (fullBottom) : pixels.height;
        if (fullTo <= fullFrom)
            fullFrom = fullTo = pixels.height;

        // The rows each span reaches outside the whole rows, merged, are the only ones blended
        // one by one.
        std::array<std::pair<int, int>, 24> reached;
        size_t numReached = 0;
        const auto reach = [&] (int r0, int r1)
        {
            if (r0 <= r1)
                reached[numReached++] = { r0, r1 };
        };

        for (const auto& q : quarters)
        {
            for (int i = 0; i < q.spans; ++i)
            {
                const auto share = 0.25f * juce::jmin (1.0f, q.weight[(size_t) i]);
                const auto top = q.top[(size_t) i], bottom = q.bottom[(size_t) i];
                if (! (bottom > top) || share <= 0.0f)
                    continue;

                const auto r0 = (int) top, r1 = juce::jmin (pixels.height - 1, (int) std::ceil (bottom) - 1);
                const auto add = [&] (int from, int to)
                {
                    for (int r = from; r <= to; ++r)
                        coverage[(size_t) r] += share * (juce::jmin (bottom, (float) (r + 1)) - juce::jmax (top, (float) r));
                    reach (from, to);
                };

                if (fullFrom < fullTo && r0 < fullTo && r1 >= fullFrom)
                {
                    add (r0, fullFrom - 1);
                    add (fullTo, r1);
                }
                else
                {
                    add (r0, r1);
                }
            }
        }

        std::sort (reached.begin(), reached.begin() + (std::ptrdiff_t) numReached);
        int blendedTo = -1;
        for (size_t j = 0; j < numReached; ++j)
        {
            const auto from = juce::jmax (reached[j].first, blendedTo + 1);
            const auto to = reached[j].second;
            auto* line = pixels.getPixelPointer (column, juce::jmax (0, from));
            for (int r = from; r <= to; ++r, line += pixels.lineStride)
            {
                blendCovered (reinterpret_cast<juce::PixelARGB*> (line), paint.at (column, r), coverage[(size_t) r]);
                coverage[(size_t) r] = 0.0f;
            }
            blendedTo = juce::jmax (blendedTo, to);
        }

        if (fullFrom < fullTo)
        {
            if (fullTo == pixels.height && paint.uniformAlongRows())
            {
                settledFrom[(size_t) column] = fullFrom;
                anySettled = true;
            }
            else
            {
                auto* full = pixels.getPixelPointer (column, fullFrom);
                for (int r = fullFrom; r < fullTo; ++r, full += pixels.lineStride)
                    reinterpret_cast<juce::PixelARGB*> (full)->blend (paint.at (column, r));
            }
        }
    }

    if (anySettled)
        blendSettledRuns (first, last, paint);
}
