#include "PlotSpans.h"

#include "editor/controls/chart/ColumnRows.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

PlotSpans::PlotSpans (const juce::Image::BitmapData& plotPixels)
    : pixels (plotPixels),
      settledFrom ((size_t) juce::jmax (0, plotPixels.width), plotPixels.height)
{
    jassert (pixels.pixelFormat == juce::Image::ARGB);
}

namespace
{
// One colour over a run of pixels, in the framework's arithmetic (juce::PixelARGB::blend): each
// byte becomes the colour's byte plus the old byte scaled by the colour's transparency, held at
// 255. Four pixels at a time: the old bytes in 16-bit lanes, even and odd bytes apart, scaled,
// shifted back and put together, then added to the colour's bytes with saturation.
using Bytes = xsimd::make_sized_batch_t<juce::uint8, 16>;
using Words = xsimd::make_sized_batch_t<juce::uint16, 8>;
using Pixels = xsimd::make_sized_batch_t<juce::uint32, 4>;
using Quarters = xsimd::make_sized_batch_t<float, 4>;

void blendRun (juce::uint32* run, int count, juce::PixelARGB pixel) noexcept
{
    const auto colour = pixel.getNativeARGB();
    const auto alpha = (juce::uint16) (0x100u - (colour >> 24));

    const auto source = xsimd::bitwise_cast<Bytes> (Pixels (colour));
    const Words scale (alpha), lowBytes ((juce::uint16) 0x00ff);

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto old = xsimd::bitwise_cast<Words> (Pixels::load_unaligned (run + i));
        const auto even = ((old & lowBytes) * scale) >> 8;
        const auto odd = ((old >> 8) * scale) & ~lowBytes;
        const auto scaled = xsimd::bitwise_cast<Bytes> (even | odd);
        xsimd::bitwise_cast<Pixels> (xsimd::sadd (source, scaled)).store_unaligned (run + i);
    }

    // The last few pixels by the framework's own blend, two bytes of a pixel at a time: the same
    // sums, each held at 255.
    for (; i < count; ++i)
        reinterpret_cast<juce::PixelARGB*> (run + i)->blend (pixel);
}

// The height at x of the straight segment from a to b; a's own where the segment is upright.
float heightOnSegment (juce::Point<float> a, juce::Point<float> b, float x) noexcept
{
    return b.x > a.x ? a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x)) : a.y;
}

float overlap (float a0, float a1, float b0, float b1) noexcept
{
    return juce::jmax (0.0f, juce::jmin (a1, b1) - juce::jmax (a0, b0));
}

// How far a rounded corner drops below the straight edge at x, for a corner of radius r whose
// straight part starts at edge (the side's x plus or minus r); 0 beyond it.
float cornerDrop (float distanceIntoCorner, float r) noexcept
{
    if (distanceIntoCorner <= 0.0f || r <= 0.0f)
        return 0.0f;
    const auto d = juce::jmin (distanceIntoCorner, r);
    return r - std::sqrt (r * r - d * d);
}

} // namespace

void PlotSpans::blendFourCovered (juce::uint8* first, int lineStride, const juce::PixelARGB* colours, const float* shares) noexcept
{
    ColumnRows::blendFour (first, lineStride,
                           ColumnRows::fourPixels (colours[0].getNativeARGB(), colours[1].getNativeARGB(), colours[2].getNativeARGB(), colours[3].getNativeARGB()),
                           ColumnRows::Rows::load_unaligned (shares));
}

// Row by row, the settled columns form runs that only grow as the rows go down: the columns are
// taken in the order they settle and joined to their neighbours' runs.
void PlotSpans::blendSettledRuns (int first, int last, const Paint& paint)
{
    // Ordered by the row they settle at, counted out: the rows are few and the columns many.
    orderFrom.assign ((size_t) pixels.height + 1, 0);
    for (int column = first; column <= last; ++column)
        if (settledFrom[(size_t) column] < pixels.height)
            ++orderFrom[(size_t) settledFrom[(size_t) column] + 1];
    for (size_t row = 1; row < orderFrom.size(); ++row)
        orderFrom[row] += orderFrom[row - 1];
    order.resize ((size_t) orderFrom.back());
    for (int column = first; column <= last; ++column)
        if (settledFrom[(size_t) column] < pixels.height)
            order[(size_t) orderFrom[(size_t) settledFrom[(size_t) column]]++] = column;

    runs.clear();
    size_t next = 0;
    for (int row = order.empty() ? pixels.height : settledFrom[(size_t) order.front()]; row < pixels.height; ++row)
    {
        for (; next < order.size() && settledFrom[(size_t) order[next]] <= row; ++next)
        {
            const auto column = order[next];
            auto at = std::lower_bound (runs.begin(), runs.end(), column, [] (const std::pair<int, int>& r, int c) { return r.second <= c; });
            const bool joinsLeft = at != runs.begin() && std::prev (at)->second == column;
            const bool joinsRight = at != runs.end() && at->first == column + 1;
            if (joinsLeft && joinsRight)
            {
                std::prev (at)->second = at->second;
                runs.erase (at);
            }
            else if (joinsLeft)
                std::prev (at)->second = column + 1;
            else if (joinsRight)
                at->first = column;
            else
                runs.insert (at, { column, column + 1 });
        }

        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (row));
        for (const auto& run : runs)
            blendRun (line + run.first, run.second - run.first, paint.at (run.first, row));
    }

    for (auto column : order)
        settledFrom[(size_t) column] = pixels.height;
}

void PlotSpans::blendPixel (int x, int row, float a, const Paint& paint) noexcept
{
    if (a > 0.0f)
        SpanPaint::blendCovered (reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, row)), paint.at (x, row), a);
}

// Columns [x0, x1) of a row, all covered by the share a.
void PlotSpans::blendRow (int row, int x0, int x1, float a, const Paint& paint) noexcept
{
    if (x1 <= x0 || a <= 0.0f)
        return;

    if (! paint.uniformAlongRows())
    {
        for (int x = x0; x < x1; ++x)
            blendPixel (x, row, a, paint);
        return;
    }

    // Blending a colour scaled by the coverage is the framework's blend at that coverage.
    const auto level = SpanPaint::coverageLevel (a);
    auto colour = paint.at (x0, row);
    if (level < 255)
        colour.multiplyAlpha (level);
    blendRun (reinterpret_cast<juce::uint32*> (pixels.getLinePointer (row)) + x0, x1 - x0, colour);
}

// Columns left to right (fractional) of a row, the row covered by the share rowShare.
void PlotSpans::blendSpanOfRow (int row, float left, float right, float rowShare, const Paint& paint) noexcept
{
    left = juce::jmax (0.0f, left);
    right = juce::jmin ((float) pixels.width, right);
    if (! (right > left) || rowShare <= 0.0f)
        return;

    const auto first = (int) left, last = (int) std::ceil (right) - 1;
    if (first == last)
    {
        blendPixel (first, row, rowShare * (right - left), paint);
        return;
    }
    blendPixel (first, row, rowShare * ((float) (first + 1) - left), paint);
    blendRow (row, first + 1, last, rowShare, paint);
    blendPixel (last, row, rowShare * (right - (float) last), paint);
}

void PlotSpans::blendSpanOfRows (int from, int to, float left, float right, const Paint& paint) noexcept
{
    left = juce::jmax (0.0f, left);
    right = juce::jmin ((float) pixels.width, right);
    if (! (right > left) || to < from)
        return;

    const auto column = [&] (int x, float a)
    {
        if (a > 0.0f)
            ColumnRows::blend (pixels, x, from, to, paint, [a] (const ColumnRows::Rows&) { return ColumnRows::Rows (a); });
    };

    const auto first = (int) left, last = (int) std::ceil (right) - 1;
    if (first == last)
    {
        column (first, right - left);
        return;
    }
    column (first, (float) (first + 1) - left);
    for (int row = from; row <= to; ++row)
        blendRow (row, first + 1, last, 1.0f, paint);
    column (last, right - (float) last);
}

void PlotSpans::fillRect (juce::Rectangle<float> area, const Paint& paint)
{
    const auto top = juce::jmax (0.0f, area.getY()), bottom = juce::jmin ((float) pixels.height, area.getBottom());

    // The rows covered whole span the same columns: a tall, narrow rectangle (a band marker)
    // blends its edge columns down those rows at once.
    const auto firstWhole = (int) std::ceil (top), lastWhole = bottom > top ? (int) std::floor (bottom) - 1 : -1;
    for (int row = (int) top; (float) row < bottom; ++row)
    {
        if (row == firstWhole && lastWhole > row)
        {
            blendSpanOfRows (row, lastWhole, area.getX(), area.getRight(), paint);
            row = lastWhole;
            continue;
        }
        blendSpanOfRow (row, area.getX(), area.getRight(), overlap ((float) row, (float) row + 1.0f, top, bottom), paint);
    }
}

namespace
{
// A rounded rectangle's extent across a row, read at the row's middle: how far in from each
// side its corners reach there.
float cornerInset (juce::Rectangle<float> r, float cornerSize, float y) noexcept
{
    const auto into = juce::jmax (r.getY() + cornerSize - y, y - (r.getBottom() - cornerSize));
    return cornerDrop (into, cornerSize);
}

// The last of the rows below that a shape covers alike: each row's middle above clearOfCorners
// and the row whole above wholeTo, stopping two rows short so that rounding where they end cannot
// matter (the rows after are worked out one by one), and never past the picture's last row.
int lastAlikeRow (float clearOfCorners, float wholeTo, float bottom) noexcept
{
    return juce::jmin ((int) std::floor (juce::jmin (clearOfCorners - 0.5f, wholeTo - 1.0f)) - 2, (int) bottom - 1);
}
} // namespace

void PlotSpans::fillRoundedRect (juce::Rectangle<float> area, float cornerSize, const Paint& paint)
{
    const auto cs = juce::jmin (cornerSize, area.getWidth() * 0.5f, area.getHeight() * 0.5f);
    const auto top = juce::jmax (0.0f, area.getY()), bottom = juce::jmin ((float) pixels.height, area.getBottom());

    for (int row = (int) top; (float) row < bottom; ++row)
    {
        const auto share = overlap ((float) row, (float) row + 1.0f, area.getY(), area.getBottom());
        const auto inset = cornerInset (area, cs, juce::jlimit (area.getY(), area.getBottom(), (float) row + 0.5f));

        // The rows below that lie wholly inside, clear of the corners, span the same columns:
        // their end columns are blended down the rows.
        if (share == 1.0f && inset == 0.0f)
        {
            const auto last = lastAlikeRow (area.getBottom() - cs, area.getBottom(), bottom);
            if (last > row)
            {
                blendSpanOfRows (row, last, area.getX(), area.getRight(), paint);
                row = last;
                continue;
            }
        }

        blendSpanOfRow (row, area.getX() + inset, area.getRight() - inset, share, paint);
    }
}

// The outline as the framework strokes a rounded rectangle: the ring between the rectangle grown
// by half the thickness (corners grown with it) and the rectangle shrunk by as much.
void PlotSpans::strokeRoundedRect (juce::Rectangle<float> area, float cornerSize, float thickness, const Paint& paint)
{
    const auto half = 0.5f * thickness;
    const auto cs = juce::jmin (cornerSize, area.getWidth() * 0.5f, area.getHeight() * 0.5f);
    const auto outer = area.expanded (half);
    const auto inner = area.reduced (half);
    const auto innerCorner = juce::jmax (0.0f, cs - half);

    const auto top = juce::jmax (0.0f, outer.getY()), bottom = juce::jmin ((float) pixels.height, outer.getBottom());

    // Down the straight sides every row is the same, so a row's pixels and shares are worked out
    // only where they change, and the rows that share them are blended together, each pixel's
    // column four rows at a time.
    std::optional<std::array<float, 6>> ringRowKey; // the edges and shares ringRow was worked out for
    int runFrom = 0, runTo = -1; // the rows ringRow holds for, not yet blended
    const auto blendRows = [&]
    {
        for (const auto& [x, a] : ringRow)
            ColumnRows::blend (pixels, x, runFrom, runTo, paint, [a = a] (const ColumnRows::Rows&) { return ColumnRows::Rows (a); });
        runTo = -1;
    };

    for (int row = (int) top; (float) row < bottom; ++row)
    {
        const auto y0 = (float) row, y1 = y0 + 1.0f;
        const auto outerShare = overlap (y0, y1, outer.getY(), outer.getBottom());
        const auto outerInset = cornerInset (outer, cs + half, juce::jlimit (outer.getY(), outer.getBottom(), y0 + 0.5f));
        const auto oL = outer.getX() + outerInset, oR = outer.getRight() - outerInset;

        const auto innerShare = inner.isEmpty() ? 0.0f : overlap (y0, y1, inner.getY(), inner.getBottom());
        if (innerShare <= 0.0f)
        {
            blendSpanOfRow (row, oL, oR, outerShare, paint);
            continue;
        }

        const auto innerInset = cornerInset (inner, innerCorner, juce::jlimit (inner.getY(), inner.getBottom(), y0 + 0.5f));
        const auto iL = inner.getX() + innerInset, iR = inner.getRight() - innerInset;

        // Each pixel takes the outer shape's share less the inner one's; where both cover the
        // row whole, only the columns by the sides are left.
        const std::array<float, 6> key { oL, oR, iL, iR, outerShare, innerShare };
        if (key != ringRowKey || runTo != row - 1)
        {
            blendRows();
            ringRowKey = key;
            ringRow.clear();
            const auto first = juce::jmax (0, (int) oL), last = juce::jmin (pixels.width - 1, (int) std::ceil (oR) - 1);
            const auto skipFrom = outerShare == innerShare ? (int) std::ceil (iL) : last + 1;
            const auto skipTo = outerShare == innerShare ? (int) iR : last + 1;
            for (int x = first; x <= last; ++x)
            {
                if (x >= skipFrom && x < skipTo)
                {
                    x = skipTo - 1;
                    continue;
                }
                const auto xa = (float) x, xb = xa + 1.0f;
                const auto a = outerShare * overlap (xa, xb, oL, oR) - innerShare * overlap (xa, xb, iL, iR);
                if (a > 0.0f)
                    ringRow.emplace_back (x, a);
            }
            runFrom = row;
        }
        runTo = row;

        // The rows below that lie wholly inside both shapes, clear of their corners, have this
        // row's pixels and shares: the run reaches to the last of them at once.
        if (outerShare == 1.0f && innerShare == 1.0f && outerInset == 0.0f && innerInset == 0.0f)
        {
            const auto clearOfCorners = juce::jmin (outer.getBottom() - (cs + half), inner.getBottom() - innerCorner);
            const auto last = lastAlikeRow (clearOfCorners, inner.getBottom(), bottom);
            if (last > row)
                row = runTo = last;
        }
    }
    blendRows();
}

void PlotSpans::fillBelow (const std::vector<juce::Point<float>>& trace, float right, const Paint& paint)
{
    if (trace.size() < 2)
        return;

    const auto left = juce::jmax (0.0f, trace.front().x);
    right = juce::jmin ((float) pixels.width, right);
    const auto h = (float) pixels.height;
    size_t segment = 0;

    const auto yAt = [&] (float x)
    {
        while (segment + 1 < trace.size() && trace[segment + 1].x < x)
            ++segment;
        const auto a = trace[segment];
        const auto b = segment + 1 < trace.size() ? trace[segment + 1] : juce::Point<float> (right, h);
        return juce::jlimit (0.0f, h, heightOnSegment (a, b, x));
    };

    const auto first = (int) left, last = (int) std::ceil (right) - 1;
    bool anySettled = false;

    for (int column = first; column <= last; ++column)
    {
        float tops[4], shares[4];
        auto highest = h, lowest = 0.0f, width = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const auto x0 = (float) column + 0.25f * (float) k, x1 = x0 + 0.25f;
            shares[k] = overlap (x0, x1, left, right);
            tops[k] = shares[k] > 0.0f ? yAt (juce::jlimit (left, right, 0.5f * (x0 + x1))) : h;
            width += shares[k];
            if (shares[k] > 0.0f)
            {
                highest = juce::jmin (highest, tops[k]);
                lowest = juce::jmax (lowest, tops[k]);
            }
        }
        if (width <= 0.0f)
            continue;

        // Rows the tops cross take their covered share (the four quarters' shares worked out at
        // once and summed in their order, as one at a time would); below the lowest top the
        // column is covered to the bottom by its width within the shape.
        const auto settled = juce::jmin (pixels.height, (int) std::ceil (lowest));
        const Quarters zero (0.0f), one (1.0f);
        ColumnRows::blend (pixels, column, (int) highest, settled - 1, paint, [&] (const Quarters& rowTops)
        {
            Quarters a (0.0f);
            for (int k = 0; k < 4; ++k)
            {
                const auto below = (rowTops + 1.0f) - Quarters (tops[k]);
                const auto held = xsimd::select (below < zero, zero, xsimd::select (one < below, one, below));
                a = a + Quarters (shares[k]) * held;
            }
            return a;
        });

        if (width >= 1.0f && paint.uniformAlongRows())
        {
            settledFrom[(size_t) column] = settled;
            anySettled = anySettled || settled < pixels.height;
        }
        else
        {
            auto* line = pixels.getPixelPointer (column, settled);
            for (int row = settled; row < pixels.height; ++row, line += pixels.lineStride)
                SpanPaint::blendCovered (reinterpret_cast<juce::PixelARGB*> (line), paint.at (column, row), width);
        }
    }

    if (anySettled)
        blendSettledRuns (first, last, paint);
}

// Down each column: rows inside every quarter's span are covered whole; the rows the spans reach
// beyond them, merged, are the only ones blended one by one.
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
            q.top = juce::jlimit (0.0f, h, q.top);
            q.bottom = juce::jlimit (0.0f, h, q.bottom);
            const bool spans = q.bottom > q.top && q.weight > 0.0f;
            whole = whole && spans && q.weight >= 1.0f;
            if (spans)
            {
                fullTop = juce::jmax (fullTop, q.top);
                fullBottom = juce::jmin (fullBottom, q.bottom);
            }
            quarters[(size_t) k] = q;
        }

        auto fullFrom = whole ? (int) std::ceil (fullTop) : pixels.height;
        auto fullTo = whole ? (int) std::floor (fullBottom) : pixels.height;
        if (fullTo <= fullFrom)
            fullFrom = fullTo = pixels.height;

        // The rows the quarters reach beyond the whole-covered ones: each row takes every
        // quarter's share of its height inside that quarter's span, summed quarter after
        // quarter. A quarter that does not count is an empty span at the top with no share.
        alignas (16) float tops[4], bottoms[4], shares[4];
        int reachFrom = pixels.height, reachTo = -1;
        for (size_t k = 0; k < 4; ++k)
        {
            const auto& q = quarters[k];
            const auto share = 0.25f * juce::jmin (1.0f, q.weight);
            if (! (q.bottom > q.top) || share <= 0.0f)
            {
                tops[k] = bottoms[k] = shares[k] = 0.0f;
                continue;
            }
            tops[k] = q.top;
            bottoms[k] = q.bottom;
            shares[k] = share;
            reachFrom = juce::jmin (reachFrom, (int) q.top);
            reachTo = juce::jmax (reachTo, juce::jmin (pixels.height - 1, (int) std::ceil (q.bottom) - 1));
        }

        const auto rowsOf = [&] (const Quarters& rowTops)
        {
            Quarters a (0.0f);
            for (int k = 0; k < 4; ++k)
                a = a + Quarters (shares[k]) * ColumnRows::inside (rowTops, tops[k], bottoms[k]);
            return a;
        };
        if (fullFrom < fullTo)
        {
            ColumnRows::blend (pixels, column, reachFrom, fullFrom - 1, paint, rowsOf);
            ColumnRows::blend (pixels, column, fullTo, reachTo, paint, rowsOf);
        }
        else
        {
            ColumnRows::blend (pixels, column, reachFrom, reachTo, paint, rowsOf);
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

void PlotSpans::fillUnderChord (const std::vector<juce::Point<float>>& chain, juce::Point<float> chordEnd, const Paint& paint)
{
    if (chain.size() < 2 || ! (chain.back().x > chain.front().x))
        return;

    const auto first = chain.front(), last = chain.back();
    size_t segment = 0;

    fillColumns ((int) std::floor (first.x), (int) std::ceil (last.x) - 1, paint, [&] (float x0, float x1)
    {
        Quarter q;
        const auto weight = overlap (x0, x1, first.x, last.x) / (x1 - x0);
        if (weight <= 0.0f)
            return q;

        const auto x = juce::jlimit (first.x, last.x, 0.5f * (x0 + x1));
        while (segment + 2 < chain.size() && chain[segment + 1].x < x)
            ++segment;
        const auto y = heightOnSegment (chain[segment], chain[segment + 1], x);
        const auto chord = heightOnSegment ({ first.x, chordEnd.y }, last, x);
        q.top = juce::jmin (y, chord);
        q.bottom = juce::jmax (y, chord);
        q.weight = weight;
        return q;
    });
}
