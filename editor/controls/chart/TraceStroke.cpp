#include "TraceStroke.h"

#include "editor/controls/chart/ColumnRows.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// The four xs across a column, evaluated at once: the same operations as one x at a time, in the
// same order, so the results are the same to the bit.
using Lanes = xsimd::make_sized_batch_t<float, 4>;
constexpr auto none = std::numeric_limits<float>::max();

// A segment widened to the stroke's width with square-cut ends: a vertical line at x meets it
// between its centre line plus or minus the width measured vertically, cut where the line
// crosses the two ends (each perpendicular to the segment).
struct WideSegment
{
    float ax, ay, bx, by, slope, reach, endSlope;
    // The ends as the points the upper and the lower cut pass through: which end cuts the band's
    // top depends on whether the segment climbs or falls, worked out here rather than per column.
    float upperX = 0.0f, upperY = 0.0f, lowerX = 0.0f, lowerY = 0.0f;
    bool level;

    WideSegment (juce::Point<float> a, juce::Point<float> b, float length, float halfWidth) noexcept
        : ax (a.x), ay (a.y), bx (b.x), by (b.y)
    {
        const auto dx = b.x - a.x, dy = b.y - a.y;
        slope = dx > 0.0f ? dy / dx : 0.0f;
        reach = dx > 0.0f ? halfWidth * length / dx : 0.0f;
        // The ends: points p with (p - a).d >= 0 and (p - b).d <= 0; on a vertical line they bound y.
        level = ! (dy > 0.0f || dy < 0.0f);
        endSlope = dy != 0.0f ? dx / dy : 0.0f;
        const auto climbs = dy > 0.0f;
        upperX = climbs ? ax : bx;
        upperY = climbs ? ay : by;
        lowerX = climbs ? bx : ax;
        lowerY = climbs ? by : ay;
    }

    // Where the band meets vertical lines at four xs, folded into top and bottom.
    void crossSection (const Lanes& x, Lanes& top, Lanes& bottom) const noexcept
    {
        if (! (bx > ax))
            return;

        auto lo = ay + slope * (x - ax) - reach;
        auto hi = lo + 2.0f * reach;
        xsimd::batch_bool<float, Lanes::arch_type> inside;
        if (level)
        {
            inside = lo < hi && x >= ax && x <= bx;
        }
        else
        {
            lo = xsimd::max (upperY - (x - upperX) * endSlope, lo);
            hi = xsimd::min (lowerY - (x - lowerX) * endSlope, hi);
            inside = lo < hi;
        }

        top = xsimd::select (inside && lo < top, lo, top);
        bottom = xsimd::select (inside && bottom < hi, hi, bottom);
    }
};

// The join where two segments meet, as the framework mitres it: on the outer side of the turn,
// the two bands' corners and the point where their outer edges meet, or (where that point lies
// more than three widths beyond the corners) the two corners alone.
struct Join
{
    // The outline's edges that are not upright, each as the line through p with its slope over
    // [x0, x1], worked out once: a join reaches up to seven columns.
    struct Edge
    {
        float px, py, slope, x0, x1;
    };
    Edge edges[4];
    int numEdges = 0; // none where the trace runs straight on
    float left = 0.0f, right = 0.0f;

    // d1 and d2: the directions (unit length, or none) of the segments into and out of v.
    Join (juce::Point<float> v, juce::Point<float> d1, juce::Point<float> d2, float halfWidth) noexcept
    {
        const auto turn = d1.x * d2.y - d1.y * d2.x;
        if (turn == 0.0f)
            return;

        const auto side = turn > 0.0f ? -halfWidth : halfWidth;
        const juce::Point<float> c1 = v + juce::Point<float> (-d1.y, d1.x) * side;
        const juce::Point<float> c2 = v + juce::Point<float> (-d2.y, d2.x) * side;

        // The outline runs v, c1, the mitre's point, c2 and back to v. A noisy trace turns either
        // way at random, so nothing here branches on the turn: a bevelled join takes c2 for the
        // mitre's point, and the edge from there to c2, having no width, is written but not kept.
        const auto along = ((c2.x - c1.x) * d2.y - (c2.y - c1.y) * d2.x) / turn;
        const auto mitred = along > 0.0f && along * along < 36.0f * halfWidth * halfWidth;
        const auto mitre = c1 + d1 * along;
        const juce::Point<float> corners[5] { v, c1, mitred ? mitre : c2, c2, v };

        left = right = v.x;
        for (int i = 0; i < 4; ++i)
        {
            const auto p = corners[i], q = corners[i + 1];
            left = juce::jmin (left, p.x);
            right = juce::jmax (right, p.x);

            const auto x0 = juce::jmin (p.x, q.x), x1 = juce::jmax (p.x, q.x);
            edges[numEdges] = { p.x, p.y, (q.y - p.y) / (q.x - p.x), x0, x1 };
            numEdges += x1 > x0 ? 1 : 0;
        }
    }

    void crossSection (const Lanes& x, Lanes& top, Lanes& bottom) const noexcept
    {
        for (int i = 0; i < numEdges; ++i)
        {
            const auto& e = edges[i];
            const auto crosses = x >= e.x0 && x <= e.x1;
            const auto y = e.py + e.slope * (x - e.px);
            top = xsimd::select (crosses && y < top, y, top);
            bottom = xsimd::select (crosses && bottom < y, y, bottom);
        }
    }
};

// A segment's length and its direction as a unit vector (none for a segment of no length),
// worked out once for the band along it and the joins at both its ends.
struct Direction
{
    juce::Point<float> unit;
    float length = 0.0f;

    explicit Direction (juce::Point<float> d) noexcept
        : length (std::sqrt (d.x * d.x + d.y * d.y))
    {
        if (length > 0.0f)
            unit = d / length;
    }
};


} // namespace

struct TraceStroke::Workspace
{
    // Per column, the four lanes' least top and greatest bottom so far.
    std::vector<float> tops, bottoms;
    std::vector<WideSegment> segments;
    std::vector<Join> joins;
};

TraceStroke::TraceStroke() : space (std::make_unique<Workspace>()) {}
TraceStroke::~TraceStroke() = default;

void TraceStroke::paint (const juce::Image::BitmapData& pixels, const std::vector<juce::Point<float>>& trace,
                         float strokeWidth, const SpanPaint& paint)
{
    if (trace.size() < 2 || ! (strokeWidth > 0.0f) || pixels.width <= 0 || pixels.height <= 0)
        return;

    jassert (pixels.pixelFormat == juce::Image::ARGB);

    constexpr int samples = 4;
    constexpr float share = 1.0f / (float) samples;
    alignas (16) static constexpr float offsets[samples] { 0.5f * share, 1.5f * share, 2.5f * share, 3.5f * share };

    const auto n = trace.size();
    const auto halfWidth = 0.5f * strokeWidth;
    // A mitre reaches at most three widths beyond the bands' corners.
    const auto reach = halfWidth + 3.0f * strokeWidth;
    const auto height = pixels.height;
    const auto h = (float) height;

    const auto left = trace.front().x, right = trace.back().x;
    const auto firstColumn = juce::jmax (0, (int) std::floor (left - reach));
    const auto lastColumn = juce::jmin (pixels.width - 1, (int) std::ceil (right + reach) - 1);
    if (lastColumn < firstColumn)
        return;

    // Each segment's band (cut square at its ends) and each join's outline is measured, once, in
    // the columns it reaches, at four xs across each, and folded into those columns' lanes: each
    // lane keeps the least top and the greatest bottom, whatever the order they come in.
    const auto numColumns = (size_t) (lastColumn - firstColumn + 1);
    auto& columnTops = space->tops;
    auto& columnBottoms = space->bottoms;
    columnTops.assign (numColumns * samples, none);
    columnBottoms.assign (numColumns * samples, std::numeric_limits<float>::lowest());

    const auto foldInto = [&] (int from, int to, const auto& shape)
    {
        from = juce::jmax (from, firstColumn);
        to = juce::jmin (to, lastColumn);
        for (int column = from; column <= to; ++column)
        {
            const auto xs = Lanes ((float) column) + Lanes::load_aligned (offsets);
            auto* top = columnTops.data() + (size_t) (column - firstColumn) * samples;
            auto* bottom = columnBottoms.data() + (size_t) (column - firstColumn) * samples;
            auto topLanes = Lanes::load_unaligned (top), bottomLanes = Lanes::load_unaligned (bottom);
            shape.crossSection (xs, topLanes, bottomLanes);
            topLanes.store_unaligned (top);
            bottomLanes.store_unaligned (bottom);
        }
    };

    // The trace's first point joins nothing: it has no segment coming in; its ends are cut square.
    auto& segments = space->segments;
    auto& joins = space->joins;
    segments.clear();
    joins.clear();
    juce::Point<float> unitIn;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const Direction direction (trace[i + 1] - trace[i]);
        joins.emplace_back (trace[i], unitIn, direction.unit, halfWidth);
        segments.emplace_back (trace[i], trace[i + 1], direction.length, halfWidth);
        unitIn = direction.unit;
    }

    // Taken four apart, shapes folded one after another reach different columns, so none waits
    // for the one before it to have stored its lanes.
    for (size_t phase = 0; phase < 4; ++phase)
        for (size_t i = phase; i < segments.size(); i += 4)
        {
            const auto& join = joins[i];
            if (join.numEdges > 0) // only mitred and bevelled joins add to the bands
                foldInto ((int) std::floor (join.left), (int) std::ceil (join.right) - 1, join);

            const auto x0 = juce::jmin (trace[i].x, trace[i + 1].x), x1 = juce::jmax (trace[i].x, trace[i + 1].x);
            foldInto ((int) std::floor (x0 - halfWidth), (int) std::ceil (x1 + halfWidth) - 1, segments[i]);
        }

    for (int column = firstColumn; column <= lastColumn; ++column)
    {
        const auto topLanes = Lanes::load_unaligned (columnTops.data() + (size_t) (column - firstColumn) * samples);
        const auto bottomLanes = Lanes::load_unaligned (columnBottoms.data() + (size_t) (column - firstColumn) * samples);

        // Each lane's band clamped to the image; a lane the band misses (or that measured
        // nothing) is emptied, so it adds nothing to any row.
        const auto clamped = [h] (const Lanes& y)
        {
            return xsimd::select (y < Lanes (0.0f), Lanes (0.0f), xsimd::select (Lanes (h) < y, Lanes (h), y));
        };
        auto y0s = clamped (topLanes);
        auto y1s = clamped (bottomLanes);
        const auto reached = y1s > y0s;
        if (xsimd::none (reached))
            continue;

        y0s = xsimd::select (reached, y0s, Lanes (0.0f));
        y1s = xsimd::select (reached, y1s, Lanes (0.0f));

        alignas (16) float tops[samples], bottoms[samples];
        y0s.store_aligned (tops);
        y1s.store_aligned (bottoms);

        // The rows from the least top to the greatest bottom of the lanes the band reaches (a
        // row number truncated from a height keeps the heights' order, so one conversion each).
        alignas (16) float reachedTops[samples], reachedBottoms[samples];
        xsimd::select (reached, y0s, Lanes (h)).store_aligned (reachedTops);
        xsimd::select (reached, y1s, Lanes (0.0f)).store_aligned (reachedBottoms);
        const auto highest = std::min (std::min (reachedTops[0], reachedTops[1]), std::min (reachedTops[2], reachedTops[3]));
        const auto lowest = std::max (std::max (reachedBottoms[0], reachedBottoms[1]), std::max (reachedBottoms[2], reachedBottoms[3]));
        const auto topRow = (int) highest;
        const auto bottomRow = juce::jmin (height - 1, (int) lowest);

        // A row's coverage is each lane's share of the row's height inside its band, summed
        // lane after lane: the same terms in the same order as adding each lane's band into
        // the rows one lane at a time, without a sum in memory that every lane waits on.
        ColumnRows::blend (pixels, column, topRow, bottomRow, paint, [&] (const Lanes& rowTops)
        {
            Lanes a (0.0f);
            for (int k = 0; k < samples; ++k)
                a = a + ColumnRows::inside (rowTops, tops[k], bottoms[k]) * share;
            return a;
        });
    }
}

