#include "OpaqueImage.h"

#include <cstring>

namespace
{
#if JUCE_LITTLE_ENDIAN
constexpr bool littleEndian = true;
#else
constexpr bool littleEndian = false;
#endif

using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;

// The renderer's current state (its target image, transform, clip and fill) is protected; a
// pointer to the member, formed in a derived class, reads it without copying or changing it.
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer) noexcept
    {
        constexpr auto member = &RendererState::stack;
        return *(renderer.*member);
    }
};

void copyRows (const juce::Image& source, juce::Point<int> sourceOrigin, juce::Image& dest, juce::Rectangle<int> area)
{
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
            for (; x + 4 <= area.getWidth(); x += 4, out += 16, in += 12)
            {
                juce::uint32 w[3];
                std::memcpy (w, in, sizeof (w));
                const juce::uint32 p[4] { w[0], (w[0] >> 24) | (w[1] << 8), (w[1] >> 16) | (w[2] << 16), w[2] >> 8 };
                for (auto& pixel : p)
                {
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

bool OpaqueImage::copy (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || ! image.isValid()
        || (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB))
        return false;

    auto& state = RendererState::of (*renderer);
    if (state.clip == nullptr)
        return true; // nothing is drawn through an empty clip

    const auto* rectangles = dynamic_cast<const SavedState::RectangleListRegionType*> (state.clip.get());
    if (rectangles == nullptr || state.fillType.colour.getAlpha() != 0xff || state.image.getFormat() != juce::Image::ARGB)
        return false;

    // Where the framework would blit the picture untransformed, at the offset it would round to.
    const auto t = state.transform.getTransformWith (transform);
    if (! SavedState::isOnlyTranslationAllowingError (t, 0.002f))
        return false;

    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight()).getIntersection (state.image.getBounds());
    for (const auto& r : rectangles->clip)
        if (const auto part = r.getIntersection (area); ! part.isEmpty())
            copyRows (image, { tx, ty }, state.image, part);
    return true;
}

void OpaqueImage::draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    if (! copy (g, image, transform))
        g.drawImageTransformed (image, transform);
}
