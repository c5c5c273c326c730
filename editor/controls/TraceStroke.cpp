#include "TraceStroke.h"

#include "editor/controls/ColumnRows.h"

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
    std::vector<Direction> directions;
    std::vector<WideSegment> segments;
    std::vector<Join> joins;
    std::vector<std::pair<int, int>> segmentColumns; // the first and last column each segment's band reaches
    std::vector<int> columnStart, candidates, fill;
};

TraceStroke::TraceStroke() : space (std::make_unique<Workspace>()) {}
TraceStroke::~TraceStroke() = default;

void TraceStroke::paint (const juce::Image::BitmapData& pixels, const std::vector<juce::Point<float>>& trace,
                         float strokeWidth, const PlotSpans::Paint& paint)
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

    auto& segments = space->segments;
    auto& joins = space->joins;
    auto& directions = space->directions;
    directions.clear();
    segments.clear();
    joins.clear();
    for (size_t i = 0; i + 1 < n; ++i)
        directions.emplace_back (trace[i + 1] - trace[i]);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        segments.emplace_back (trace[i], trace[i + 1], directions[i].length, halfWidth);
        // The trace's first point joins nothing: it has no segment coming in.
        joins.emplace_back (trace[i], i > 0 ? directions[i - 1].unit : juce::Point<float>(), directions[i].unit, halfWidth);
    }

    const auto left = trace.front().x, right = trace.back().x;
    const auto firstColumn = juce::jmax (0, (int) std::floor (left - reach));
    const auto lastColumn = juce::jmin (pixels.width - 1, (int) std::ceil (right + reach) - 1);
    if (lastColumn < firstColumn)
        return;

    // The columns each segment's band reaches. Along a trace whose xs never fall (as a spectrum's
    // do) these only move right from one segment to the next, so the segments reaching a column
    // are a run of them that a sweep keeps; along any other trace every segment is tried.
    auto& segmentColumns = space->segmentColumns;
    segmentColumns.resize (segments.size());
    bool ordered = true;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto x0 = juce::jmin (trace[i].x, trace[i + 1].x), x1 = juce::jmax (trace[i].x, trace[i + 1].x);
        segmentColumns[i] = { (int) std::floor (x0 - halfWidth), (int) std::ceil (x1 + halfWidth) - 1 };
        ordered = ordered && trace[i + 1].x >= trace[i].x;
    }

    // Which joins reach each column. Only mitred and bevelled joins add to the bands.
    auto& columnStart = space->columnStart;
    auto& candidates = space->candidates;
    const auto numColumns = lastColumn - firstColumn + 1;
    columnStart.assign ((size_t) numColumns + 1, 0);

    const auto columnsOf = [&] (size_t i, int& from, int& to)
    {
        if (joins[i].numEdges == 0)
            return false;
        from = juce::jmax (firstColumn, (int) std::floor (joins[i].left)) - firstColumn;
        to = juce::jmin (lastColumn, (int) std::ceil (joins[i].right) - 1) - firstColumn;
        return from <= to;
    };

    for (size_t i = 0; i < joins.size(); ++i)
        if (int from, to; columnsOf (i, from, to))
            for (int c = from; c <= to; ++c)
                ++columnStart[(size_t) c + 1];
    for (int c = 0; c < numColumns; ++c)
        columnStart[(size_t) c + 1] += columnStart[(size_t) c];
    candidates.resize ((size_t) columnStart[(size_t) numColumns]);
    {
        auto& fill = space->fill;
        fill.assign (columnStart.begin(), columnStart.end() - 1);
        for (size_t i = 0; i < joins.size(); ++i)
            if (int from, to; columnsOf (i, from, to))
                for (int c = from; c <= to; ++c)
                    candidates[(size_t) fill[(size_t) c]++] = (int) i;
    }

    size_t sweepFrom = 0, sweepTo = 0; // the segments that may reach the column: [sweepFrom, sweepTo)
    for (int column = firstColumn; column <= lastColumn; ++column)
    {
        if (ordered)
        {
            while (sweepTo < segments.size() && segmentColumns[sweepTo].first <= column)
                ++sweepTo;
            while (sweepFrom < sweepTo && segmentColumns[sweepFrom].second < column)
                ++sweepFrom;
        }
        else
        {
            sweepTo = segments.size();
        }

        // The segments' bands (each cut square at its ends) and the joins between them that
        // reach this column, at four xs across it; the trace's own ends are cut square. Each
        // lane keeps the least top and the greatest bottom, whatever the order they come in.
        const auto xs = Lanes ((float) column) + Lanes::load_aligned (offsets);
        Lanes topLanes (none), bottomLanes (std::numeric_limits<float>::lowest());
        for (auto i = sweepFrom; i < sweepTo; ++i)
            if (segmentColumns[i].first <= column && segmentColumns[i].second >= column)
                segments[i].crossSection (xs, topLanes, bottomLanes);

        const auto* first = candidates.data() + columnStart[(size_t) (column - firstColumn)];
        const auto* last = candidates.data() + columnStart[(size_t) (column - firstColumn) + 1];
        for (auto* e = first; e != last; ++e)
            joins[(size_t) *e].crossSection (xs, topLanes, bottomLanes);

        // Each lane's band clamped to the image; a lane the band misses (or that measured
        // nothing) is emptied, so it adds nothing to any row.
        const auto clamped = [h] (const Lanes& y)
        {
            return xsimd::select (y < Lanes (0.0f), Lanes (0.0f), xsimd::select (Lanes (h) < y, Lanes (h), y));
        };
        auto y0s = clamped (topLanes);
        auto y1s = clamped (bottomLanes);
        const auto reached = y1s > y0s;
        y0s = xsimd::select (reached, y0s, Lanes (0.0f));
        y1s = xsimd::select (reached, y1s, Lanes (0.0f));

        if (xsimd::none (reached))
            continue;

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

