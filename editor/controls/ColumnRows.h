#pragma once

#include <juce_graphics/juce_graphics.h>
#include <xsimd/xsimd.hpp>

#include "editor/controls/PlotSpans.h"

// Blends rows from..to (inclusive) of one pixel column of an ARGB image with paint, each row by
// the share of it covered, four rows at a time: sharesOf is given the top edges of four rows
// (row, row + 1, row + 2, row + 3 as floats) and returns their four shares, worked out lane by
// lane exactly as for one row. Past the last row a share is worked out but not used.
namespace ColumnRows
{
using Rows = xsimd::make_sized_batch_t<float, 4>;

// How much of each of four rows (their top edges in rowTops) lies inside the span [top, bottom]:
// 0 to 1, exact where a row lies wholly inside.
inline Rows inside (const Rows& rowTops, float top, float bottom) noexcept
{
    return xsimd::max (xsimd::min (rowTops + 1.0f, Rows (bottom)) - xsimd::max (rowTops, Rows (top)), Rows (0.0f));
}

template <typename SharesOf>
void blend (const juce::Image::BitmapData& pixels, int column, int from, int to, const PlotSpans::Paint& paint, SharesOf&& sharesOf)
{
    alignas (16) static constexpr float steps[4] { 0.0f, 1.0f, 2.0f, 3.0f };
    if (to < from)
        return;

    auto* line = pixels.getPixelPointer (column, from);
    for (int row = from; row <= to; row += 4, line += 4 * pixels.lineStride)
    {
        alignas (16) float shares[4];
        const Rows tops = Rows ((float) row) + Rows::load_aligned (steps);
        sharesOf (tops).store_aligned (shares);

        if (row + 3 <= to)
        {
            const juce::PixelARGB colours[4] { paint.at (column, row), paint.at (column, row + 1),
                                               paint.at (column, row + 2), paint.at (column, row + 3) };
            PlotSpans::blendFourCovered (line, pixels.lineStride, colours, shares);
        }
        else
        {
            for (int i = 0; row + i <= to; ++i)
                PlotSpans::blendCovered (reinterpret_cast<juce::PixelARGB*> (line + i * pixels.lineStride), paint.at (column, row + i), shares[i]);
        }
    }
}
} // namespace ColumnRows
