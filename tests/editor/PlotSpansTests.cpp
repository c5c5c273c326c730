// The span drawing's blends against the framework's own pixel arithmetic, to the bit.
#include <gtest/gtest.h>

#include "editor/controls/chart/PlotSpans.h"

#include <cmath>

namespace
{
// An ARGB picture of opaque noise: every byte value turns up, so a blend that drops a carry, swaps
// bytes or saturates too early shows.
juce::Image noisyPicture (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random (42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}
} // namespace

// A whole-pixel rectangle covers its pixels whole, so each must be exactly the framework's blend of
// the colour over it: for rows of every length up to past two blocks of four (the vector loop and
// its tail), and colours from nearly clear to opaque, including bright ones that saturate.
TEST (PlotSpansRect, WholePixelRectangleBlendsExactlyAsTheFramework)
{
    const juce::uint32 colours[] { 0x01ffffffu, 0x32647896u, 0x80ff6d00u, 0xccfffffeu, 0xfe00e5ffu, 0xff123456u };

    for (const auto colour : colours)
        for (int width = 1; width <= 11; ++width)
        {
            auto image = noisyPicture (16, 3);
            const auto before = image.createCopy();
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                PlotSpans spans (pixels);
                spans.fillRect ({ 2.0f, 1.0f, (float) width, 1.0f },
                                PlotSpans::Paint (juce::FillType (juce::Colour (colour)), {}, 16, 3));
            }

            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    auto expected = before.getPixelAt (x, y).getPixelARGB();
                    if (y == 1 && x >= 2 && x < 2 + width)
                        expected.blend (juce::Colour (colour).getPixelARGB());
                    ASSERT_EQ (image.getPixelAt (x, y).getPixelARGB().getNativeARGB(), expected.getNativeARGB())
                        << "colour " << juce::String::toHexString ((juce::int64) colour) << ", width " << width << ", at " << x << ", " << y;
                }
        }
}

// Four pixels down a column blended at once give the bits of blending each on its own, over every
// kind of share (none, a sliver, just short of a level, the steps around one, whole, a rounding
// past whole), colours from nearly clear to opaque and part see-through pixels beneath, all
// premultiplied as the framework keeps them.
TEST (PlotSpansRect, FourPixelsDownAColumnBlendAsEachOnItsOwn)
{
    const float shares[] { 0.0f, 0.0001f, 0.003f, 1.0f / 256.0f, 63.9995f / 256.0f, 0.25f, 0.5f, 0.7499f, 254.5f / 256.0f,
                           255.0f / 256.0f, 0.9999f, 1.0f, 1.0000001f };
    const juce::uint32 colours[] { 0x01010101u, 0x32141820u, 0x80804000u, 0xccccccccu, 0xfe00e5feu, 0xff123456u, 0xffffffffu };
    juce::Random random (11);

    for (const auto colour : colours)
        for (size_t first = 0; first < std::size (shares); ++first)
        {
            // The column blended over is part see-through (premultiplied noise), as a picture's
            // edges are; its neighbours must not move.
            auto image = noisyPicture (3, 4);
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                for (int y = 0; y < 4; ++y)
                {
                    const auto alpha = (juce::uint8) random.nextInt (256);
                    const auto part = [&] { return (juce::uint8) random.nextInt (alpha + 1); };
                    *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (1, y)) = juce::PixelARGB (alpha, part(), part(), part());
                }
            }
            const auto before = image.createCopy();

            juce::PixelARGB four[4];
            float fourShares[4];
            for (int i = 0; i < 4; ++i)
            {
                // Each pixel its own share, and its own colour: the colour's opacity scaled down.
                fourShares[i] = shares[(first + (size_t) i * 5) % std::size (shares)];
                four[i] = juce::PixelARGB ((juce::uint8) (colour >> 24), (juce::uint8) (colour >> 16), (juce::uint8) (colour >> 8), (juce::uint8) colour);
                if (i % 2 == 1)
                    four[i].multiplyAlpha (random.nextInt (256));
            }

            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                PlotSpans::blendFourCovered (pixels.getPixelPointer (1, 0), pixels.lineStride, four, fourShares);
            }

            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 3; ++x)
                {
                    const juce::Image::BitmapData was (before, juce::Image::BitmapData::readOnly);
                    const juce::Image::BitmapData now (image, juce::Image::BitmapData::readOnly);
                    auto expected = *reinterpret_cast<const juce::PixelARGB*> (was.getPixelPointer (x, y));
                    if (x == 1)
                        PlotSpans::blendCovered (&expected, four[y], fourShares[y]);
                    ASSERT_EQ (reinterpret_cast<const juce::PixelARGB*> (now.getPixelPointer (x, y))->getNativeARGB(), expected.getNativeARGB())
                        << "colour " << juce::String::toHexString ((juce::int64) colour) << ", share " << fourShares[y] << ", at " << x << ", " << y;
                }
        }
}

// A rectangle's rows covered whole are blended together, their edge columns down the rows: each
// row must come out as the same rectangle cut to that row alone gives it, for edges part-way into
// a pixel, spans within one pixel and many, tops and bottoms whole and part-way, a solid colour
// and a gradient down the rows.
TEST (PlotSpansRect, TallRectangleGivesThePixelsOfItsRowsDrawnOneByOne)
{
    const juce::Rectangle<float> areas[] { { 2.3f, 1.0f, 0.4f, 20.0f }, { 1.6f, 0.5f, 1.8f, 21.25f },
                                           { 3.0f, 2.75f, 5.0f, 9.0f }, { 0.2f, 0.0f, 13.9f, 24.0f },
                                           { 4.5f, 3.0f, 7.25f, 1.5f } };
    juce::ColourGradient gradient (juce::Colour (0x9000e5ffu), 0.0f, 0.0f, juce::Colour (0x20ff7043u), 0.0f, 24.0f, false);
    const juce::FillType fills[] { juce::FillType (juce::Colour (0x6504070du)), juce::FillType (gradient) };

    for (const auto& fill : fills)
        for (const auto& area : areas)
        {
            auto whole = noisyPicture (16, 24);
            auto byRows = whole.createCopy();
            const PlotSpans::Paint paint (fill, {}, 16, 24);
            {
                const juce::Image::BitmapData pixels (whole, juce::Image::BitmapData::readWrite);
                PlotSpans (pixels).fillRect (area, paint);
            }
            {
                const juce::Image::BitmapData pixels (byRows, juce::Image::BitmapData::readWrite);
                PlotSpans spans (pixels);
                for (auto y = area.getY(); y < area.getBottom();)
                {
                    const auto next = juce::jmin (area.getBottom(), std::floor (y) + 1.0f);
                    spans.fillRect (area.withY (y).withBottom (next), paint);
                    y = next;
                }
            }

            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ (whole.getPixelAt (x, y).getPixelARGB().getNativeARGB(), byRows.getPixelAt (x, y).getPixelARGB().getNativeARGB())
                        << area.toString() << (fill.isGradient() ? ", gradient" : ", colour") << ", at " << x << ", " << y;
        }
}
