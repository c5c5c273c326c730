// The span drawing's blends against the framework's own pixel arithmetic, to the bit.
#include <gtest/gtest.h>

#include "editor/controls/PlotSpans.h"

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
