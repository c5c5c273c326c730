/*
 * Puts an opaque picture on screen by copying its rows into the target image, or by a normal
 * framework draw where that is impossible. Drawing tries the copy first and falls back when it
 * returns false, so the copy must decide before it writes a pixel. The copy asks the renderer for
 * a target, an offset and clip rectangles, then hands each visible rectangle to the row copier.
 */
#include "OpaqueImage.h"

#include "editor/controls/WindowRenderer.h"

#include <cstring>

namespace
{
#if JUCE_LITTLE_ENDIAN
constexpr bool littleEndian = true;
#else
constexpr bool littleEndian = false;
#endif

void copyRows (const juce::Image& source, juce::Point<int> sourceOrigin, juce::Image& dest, juce::Rectangle<int> area)
{
    // The area is in target pixels, so the picture's offset is taken off for reading: with the
    // picture at (10, 5), an area starting at (30, 8) reads from (20, 3).
    const juce::Image::BitmapData from (source, area.getX() - sourceOrigin.x, area.getY() - sourceOrigin.y,
                                        area.getWidth(), area.getHeight());
    const juce::Image::BitmapData to (dest, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::readWrite);

    if (from.pixelFormat == juce::Image::ARGB)
    {
        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) area.getWidth() * sizeof (juce::PixelARGB));
        return;
    }

    // Three bytes to four with full alpha, as the framework's blend of an RGB pixel sets it.
    using RGB = juce::PixelRGB;
    using ARGB = juce::PixelARGB;
    for (int y = 0; y < area.getHeight(); ++y)
    {
        auto* out = to.getLinePointer (y);
        const auto* in = from.getLinePointer (y);
        int x = 0;

        // Where both layouts keep blue, green, red in that order (little-endian builds), four
        // pixels are three words in and four out.
        if constexpr (RGB::indexB == 0 && RGB::indexG == 1 && RGB::indexR == 2 && ARGB::indexB == 0
                      && ARGB::indexG == 1 && ARGB::indexR == 2 && ARGB::indexA == 3 && littleEndian)
        {
            // A width of 10 takes two rounds here and leaves pixels 8 and 9 to the loop below.
            for (; x + 4 <= area.getWidth(); x += 4, out += 16, in += 12)
            {
                juce::uint32 w[3];
                std::memcpy (w, in, sizeof (w));
                const juce::uint32 p[4] { w[0], (w[0] >> 24) | (w[1] << 8), (w[1] >> 16) | (w[2] << 16), w[2] >> 8 };
                for (auto& pixel : p)
                {
                    // The top byte still holds the next pixel's blue (or red-free leftovers of the
                    // shift), so OR-ing in full alpha overwrites it.
                    const auto opaque = pixel | 0xff000000u;
                    std::memcpy (out + 4 * (&pixel - p), &opaque, sizeof (opaque));
                }
            }
        }

        for (; x < area.getWidth(); ++x, out += 4, in += 3)
        {
            out[ARGB::indexA] = 0xff;
            out[ARGB::indexR] = in[RGB::indexR];
            out[ARGB::indexG] = in[RGB::indexG];
            out[ARGB::indexB] = in[RGB::indexB];
        }
    }
}
} // namespace

bool OpaqueImage::copyEnabled = true;

bool OpaqueImage::copy (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    auto* renderer = dynamic_cast<const WindowRenderer*> (&g.getInternalContext());
    // The row copier treats whatever is not ARGB as three-byte RGB, so other formats must be
    // turned away here.
    if (! copyEnabled || renderer == nullptr || ! image.isValid()
        || (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB))
        return false;

    const auto blit = renderer->wholePixelBlit (transform);
    if (! blit.has_value() || blit->target.getFormat() != juce::Image::ARGB)
        return false;

    auto target = blit->target;
    // Clamping to both picture and target keeps every row pointer within its image.
    const auto area = juce::Rectangle<int> (blit->at.x, blit->at.y, image.getWidth(), image.getHeight()).getIntersection (target.getBounds());
    for (const auto& r : blit->clip)
        if (const auto part = r.getIntersection (area); ! part.isEmpty())
            copyRows (image, blit->at, target, part);
    // True even if the clip left nothing to copy, so the caller does not draw again.
    return true;
}

void OpaqueImage::draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    juce::Graphics::ScopedSaveState saved (g);
    // The framework's draw uses the current fill's opacity; the saved state gives the caller's
    // back.
    g.setOpacity (1.0f);
    if (! copy (g, image, transform))
        g.drawImageTransformed (image, transform);
}
