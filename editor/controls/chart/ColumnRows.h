#pragma once

#include <juce_graphics/juce_graphics.h>
#include <xsimd/xsimd.hpp>

#include <cstring>

#include "editor/controls/chart/SpanPaint.h"

// Blends rows from..to (inclusive) of one pixel column of an ARGB image with paint, each row by
// the share of it covered, four rows at a time: sharesOf is given the top edges of four rows
// (row, row + 1, row + 2, row + 3 as floats) and returns their four shares, worked out lane by
// lane exactly as for one row. Past the last row a share is worked out but not used: rows below it
// that the image has are blended at a share of none, which leaves them as they were.
namespace ColumnRows
{
using Rows = xsimd::make_sized_batch_t<float, 4>;
using Pixels = xsimd::make_sized_batch_t<juce::uint32, 4>;

// Four pixels put straight into a vector's lanes (this xsimd has no batch constructor for it).
inline Pixels fourPixels (juce::uint32 a, juce::uint32 b, juce::uint32 c, juce::uint32 d) noexcept
{
    return xsimd::kernel::set (Pixels(), Pixels::arch_type(), a, b, c, d);
}

// How much of each of four rows (their top edges in rowTops) lies inside the span [top, bottom]:
// 0 to 1, exact where a row lies wholly inside.
inline Rows inside (const Rows& rowTops, float top, float bottom) noexcept
{
    return xsimd::max (xsimd::min (rowTops + 1.0f, Rows (bottom)) - xsimd::max (rowTops, Rows (top)), Rows (0.0f));
}

// The framework's blend of four pixels down a column (first, lineStride bytes apart), each with
// its own colour and share, in its integer arithmetic (see SpanPaint::blendCovered), worked out at
// once. Everything stays in registers: built from memory one lane at a time, a vector would wait
// for the lanes' stores to land before it could be read.
inline void blendFour (juce::uint8* first, int lineStride, const Pixels& colours, const Rows& shares) noexcept
{
    using Words = xsimd::make_sized_batch_t<juce::uint16, 8>;
    using Bytes = xsimd::make_sized_batch_t<juce::uint8, 16>;
    using Levels = xsimd::make_sized_batch_t<juce::int32, 4>;

    // The coverage levels as coverageLevel counts them, with a whole pixel's 255 taken as 256:
    // blending at 256 is the framework's blend without an extra alpha. A share of 0 leaves the
    // pixel as it was, to the bit.
    auto level = xsimd::batch_cast<juce::int32> (xsimd::select (shares >= Rows (1.0f), Rows (256.0f), shares * 256.0f + 0.001f));
    level = xsimd::select (level >= Levels (255), Levels (256), xsimd::max (level, Levels (0)));
    const auto levels = xsimd::bitwise_cast<Pixels> (level);

    const auto pixelAt = [&] (int i)
    {
        juce::uint32 v;
        std::memcpy (&v, first + i * lineStride, sizeof (v));
        return v;
    };
    const auto old = fourPixels (pixelAt (0), pixelAt (1), pixelAt (2), pixelAt (3));

    // Each pixel's four bytes as two 16-bit lanes of even bytes and two of odd ones; a pixel's
    // level and its colour's remaining opacity are put in both of its lanes.
    const Words lowBytes ((juce::uint16) 0x00ff);
    const auto colour = xsimd::bitwise_cast<Words> (colours);
    const auto scale = xsimd::bitwise_cast<Words> (levels | (levels << 16));
    const auto sourceEven = ((colour & lowBytes) * scale) >> 8;
    const auto sourceOdd = ((colour >> 8) * scale) >> 8;
    const auto remaining = Pixels (0x100u) - (xsimd::bitwise_cast<Pixels> (sourceOdd) >> 16);
    const auto keep = xsimd::bitwise_cast<Words> (remaining | (remaining << 16));
    const auto dest = xsimd::bitwise_cast<Words> (old);
    const auto destEven = ((dest & lowBytes) * keep) >> 8;
    const auto destOdd = ((dest >> 8) * keep) >> 8;
    const auto blended = xsimd::sadd (xsimd::bitwise_cast<Bytes> (sourceEven | (sourceOdd << 8)),
                                      xsimd::bitwise_cast<Bytes> (destEven | (destOdd << 8)));

    alignas (16) juce::uint32 out[4];
    xsimd::bitwise_cast<Pixels> (blended).store_aligned (out);
    for (int i = 0; i < 4; ++i)
        std::memcpy (first + i * lineStride, out + i, sizeof (juce::uint32));
}

template <typename SharesOf>
void blend (const juce::Image::BitmapData& pixels, int column, int from, int to, const SpanPaint& paint, SharesOf&& sharesOf)
{
    alignas (16) static constexpr float steps[4] { 0.0f, 1.0f, 2.0f, 3.0f };
    if (to < from)
        return;

    const auto colourDown = paint.uniformDownColumns() ? paint.at (column, from).getNativeARGB() : 0u;
    const auto coloursAt = [&] (int row)
    {
        if (paint.uniformDownColumns())
            return Pixels (colourDown);
        if (const auto* four = paint.fourRowsFrom (row))
            return fourPixels (four[0].getNativeARGB(), four[1].getNativeARGB(), four[2].getNativeARGB(), four[3].getNativeARGB());
        return fourPixels (paint.at (column, row).getNativeARGB(), paint.at (column, row + 1).getNativeARGB(),
                       paint.at (column, row + 2).getNativeARGB(), paint.at (column, row + 3).getNativeARGB());
    };

    auto* line = pixels.getPixelPointer (column, from);
    for (int row = from; row <= to; row += 4, line += 4 * pixels.lineStride)
    {
        const Rows tops = Rows ((float) row) + Rows::load_aligned (steps);
        const auto shares = sharesOf (tops);

        if (row + 3 <= to)
        {
            blendFour (line, pixels.lineStride, coloursAt (row), shares);
        }
        else if (row + 3 < pixels.height)
        {
            // The last few rows, with the image's rows below them blended at a share of none,
            // which leaves them as they were.
            blendFour (line, pixels.lineStride, coloursAt (row), xsimd::select (tops <= Rows ((float) to), shares, Rows (0.0f)));
        }
        else
        {
            alignas (16) float each[4];
            shares.store_aligned (each);
            for (int i = 0; row + i <= to; ++i)
                SpanPaint::blendCovered (reinterpret_cast<juce::PixelARGB*> (line + i * pixels.lineStride), paint.at (column, row + i), each[i]);
        }
    }
}
} // namespace ColumnRows
