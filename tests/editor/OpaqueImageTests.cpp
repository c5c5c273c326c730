// An opaque picture copied straight into the renderer's image gives, to the bit, what the
// framework's drawing of it gives; where it cannot (a transform that resamples, a clip that is not
// rectangles, a context that is not the software renderer) it leaves the drawing to the framework.
#include <gtest/gtest.h>

#include "editor/controls/OpaqueImage.h"

#include <functional>

namespace
{
juce::Image noise (juce::Image::PixelFormat format, int w, int h, bool opaque, int seed)
{
    juce::Image image (format, w, h, false);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | (opaque ? 0xff000000u : 0u)));
    return image;
}

bool sameBits (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;
    return true;
}

struct Case
{
    const char* what;
    bool copied; // whether the copy stands for the framework here
    std::function<void (juce::Graphics&)> setUp;
    juce::AffineTransform transform;
    juce::Image::PixelFormat format = juce::Image::ARGB;
    bool inLayer = false; // setUp began a transparency layer, ended after the drawing
};

const juce::RectangleList<int> twoRegions = []
{
    juce::RectangleList<int> r (juce::Rectangle<int> (5, 4, 30, 20));
    r.addWithoutMerging ({ 50, 30, 11, 9 });
    return r;
}();
} // namespace

TEST (OpaqueImage, CopyGivesTheFrameworksPixelsOrLeavesThemToIt)
{
    const auto none = [] (juce::Graphics&) {};
    const Case cases[] {
        { "at a whole offset", true, none, juce::AffineTransform::translation (7.0f, 3.0f) },
        { "an RGB picture", true, none, juce::AffineTransform::translation (7.0f, 3.0f), juce::Image::RGB },
        { "partly outside the image", true, none, juce::AffineTransform::translation (-9.0f, 40.0f) },
        { "a tenth of a pixel past whole ones", true, none, juce::AffineTransform::translation (7.06f, 3.1f) },
        { "a tenth of a pixel short of whole ones", false, none, juce::AffineTransform::translation (7.0f, 2.95f) },
        { "through two dirty regions", true, [] (juce::Graphics& g) { g.reduceClipRegion (twoRegions); }, juce::AffineTransform::translation (2.0f, 1.0f) },
        { "through a clip with a hole", true, [] (juce::Graphics& g) { g.excludeClipRegion ({ 20, 10, 8, 8 }); }, {} },
        { "under a scale, in device pixels", true, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); },
          juce::AffineTransform::translation (3.0f, 2.0f).scaled (0.5f) },
        { "under a scale of 1.5, in device pixels", true, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); },
          juce::AffineTransform::translation (3.0f, 6.0f).scaled (1.0f / 1.5f) },
        { "in a transparency layer", true, [] (juce::Graphics& g) { g.beginTransparencyLayer (0.5f); }, juce::AffineTransform::translation (1.0f, 1.0f),
          juce::Image::ARGB, true },
        { "through an empty clip", true, [] (juce::Graphics& g) { g.reduceClipRegion (juce::Rectangle<int>()); }, {} },
        { "half a pixel across", false, none, juce::AffineTransform::translation (7.5f, 3.0f) },
        { "scaled", false, none, juce::AffineTransform::scale (1.5f) },
        { "through a round clip", false, [] (juce::Graphics& g) { juce::Path p; p.addEllipse (0, 0, 60, 50); g.reduceClipRegion (p); }, {} },
    };

    for (const auto& c : cases)
    {
        const auto picture = noise (c.format, 41, 33, true, 1);
        const auto ground = noise (juce::Image::ARGB, 70, 48, false, 2);

        auto framework = ground.createCopy();
        {
            juce::Graphics g (framework);
            c.setUp (g);
            g.setOpacity (1.0f);
            g.drawImageTransformed (picture, c.transform);
            if (c.inLayer)
                g.endTransparencyLayer();
        }

        auto copied = ground.createCopy();
        bool tookCopy = false;
        {
            juce::Graphics g (copied);
            c.setUp (g);
            tookCopy = OpaqueImage::copy (g, picture, c.transform);
            if (! tookCopy)
                g.drawImageTransformed (picture, c.transform);
            if (c.inLayer)
                g.endTransparencyLayer();
        }

        EXPECT_EQ (tookCopy, c.copied) << c.what;
        EXPECT_TRUE (sameBits (framework, copied)) << c.what;
    }
}

// Only the picture's opacity makes the copy exact: the framework blends, so a drawing with the
// fill's opacity turned down is left to it.
TEST (OpaqueImage, DimmedDrawingIsLeftToTheFramework)
{
    auto image = noise (juce::Image::ARGB, 20, 20, false, 3);
    juce::Graphics g (image);
    g.setOpacity (0.5f);
    EXPECT_FALSE (OpaqueImage::copy (g, noise (juce::Image::ARGB, 8, 8, true, 4), {}));
}
