// An opaque picture copied straight into a window's pixels shows what the framework's drawing of it
// shows; where the copy cannot stand for that drawing (a transform that resamples, a clip that is
// not rectangles, a dimmed fill, a transparency layer, a context that is not a WindowRenderer) it
// leaves the drawing to the framework.
#include <gtest/gtest.h>

#include "editor/controls/OpaqueImage.h"
#include "editor/controls/WindowRenderer.h"
#include "PixelDifference.h"

#include <functional>

namespace
{
// Neighbouring pixels are unrelated, so a copy shifted by even one pixel shows up as a large
// difference. The fixed seed makes each run the same. The image is not cleared because the loops
// write every pixel; with opaque set, alpha is forced to 255.
juce::Image noise (juce::Image::PixelFormat format, int w, int h, bool opaque, int seed)
{
    juce::Image image (format, w, h, false);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | (opaque ? 0xff000000u : 0u)));
    return image;
}

// One drawing situation, run once through the framework alone and once through OpaqueImage. setUp
// is applied to both contexts, so it must depend on nothing but the Graphics it is given.
struct Case
{
    const char* what;
    // Also true for an empty clip: there is nothing to paint, so no drawing is left for the
    // framework to do.
    bool copied; // whether the copy stands for the framework here
    std::function<void (juce::Graphics&)> setUp;
    juce::AffineTransform transform;
    juce::Image::PixelFormat format = juce::Image::ARGB;
    bool inLayer = false; // setUp began a transparency layer, ended after the drawing
};

// The two rectangles do not touch and both lie inside the 70 x 48 ground, so the copy has to be
// made in separate parts.
const juce::RectangleList<int> twoRegions = []
{
    juce::RectangleList<int> r (juce::Rectangle<int> (5, 4, 30, 20));
    r.addWithoutMerging ({ 50, 30, 11, 9 });
    return r;
}();
} // namespace

TEST (OpaqueImage, CopyShowsTheFrameworksPictureOrLeavesItToTheFramework)
{
    const auto none = [] (juce::Graphics&) {};
    // What counts is the combined transform in device pixels. Under a scale of 2, a translation by
    // (3, 2) scaled by 0.5 takes picture column x to (x + 3) * 0.5 * 2 = x + 3, a whole offset at
    // full size, so the copy applies. The clips at 1.25 differ in their edges: 1 to 22 lands on
    // 1.25 to 27.5, cutting pixels, while 4 to 24 lands on 5 to 30.
    const Case cases[] {
        { "at a whole offset", true, none, juce::AffineTransform::translation (7.0f, 3.0f) },
        { "an RGB picture", true, none, juce::AffineTransform::translation (7.0f, 3.0f), juce::Image::RGB },
        { "partly outside the image", true, none, juce::AffineTransform::translation (-9.0f, 40.0f) },
        { "a ten-thousandth of a pixel off whole ones", true, none, juce::AffineTransform::translation (7.0001f, 2.9999f) },
        { "a tenth of a pixel past whole ones", false, none, juce::AffineTransform::translation (7.06f, 3.1f) },
        { "a tenth of a pixel short of whole ones", false, none, juce::AffineTransform::translation (7.0f, 2.95f) },
        { "through two dirty regions", true, [] (juce::Graphics& g) { g.reduceClipRegion (twoRegions); }, juce::AffineTransform::translation (2.0f, 1.0f) },
        { "through a clip with a hole", true, [] (juce::Graphics& g) { g.excludeClipRegion ({ 20, 10, 8, 8 }); }, {} },
        { "under a scale, in device pixels", true, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); },
          juce::AffineTransform::translation (3.0f, 2.0f).scaled (0.5f) },
        { "under a scale of 1.5, in device pixels", true, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); },
          juce::AffineTransform::translation (3.0f, 6.0f).scaled (1.0f / 1.5f) },
        { "in a transparency layer", false, [] (juce::Graphics& g) { g.beginTransparencyLayer (0.5f); }, juce::AffineTransform::translation (1.0f, 1.0f),
          juce::Image::ARGB, true },
        { "after a transparency layer", true, [] (juce::Graphics& g) { g.beginTransparencyLayer (0.5f); g.fillAll (juce::Colours::red); g.endTransparencyLayer(); },
          juce::AffineTransform::translation (1.0f, 1.0f) },
        { "through a clip set and restored", true, [] (juce::Graphics& g) { juce::Graphics::ScopedSaveState s (g); g.reduceClipRegion (5, 5, 3, 3); },
          juce::AffineTransform::translation (4.0f, 2.0f) },
        { "through a clip at a fractional scale", true, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.25f)); g.reduceClipRegion (1, 1, 21, 21); },
          juce::AffineTransform::translation (3.0f, 6.0f).scaled (1.0f / 1.25f) },
        { "through a clip at a fractional scale on whole pixels", true, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.25f)); g.reduceClipRegion (4, 4, 20, 20); },
          juce::AffineTransform::translation (3.0f, 6.0f).scaled (1.0f / 1.25f) },
        { "through an empty clip", true, [] (juce::Graphics& g) { g.reduceClipRegion (juce::Rectangle<int>()); }, {} },
        { "half a pixel across", false, none, juce::AffineTransform::translation (7.5f, 3.0f) },
        { "scaled", false, none, juce::AffineTransform::scale (1.5f) },
        { "through a round clip", false, [] (juce::Graphics& g) { juce::Path p; p.addEllipse (0, 0, 60, 50); g.reduceClipRegion (p); }, {} },
        { "under a turn", false, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::rotation (0.5f)); }, {} },
    };

    for (const auto& c : cases)
    {
        const auto picture = noise (c.format, 41, 33, true, 1);
        // The ground has random alpha, so the copy must get the alpha channel right as well as the
        // colours.
        const auto ground = noise (juce::Image::ARGB, 70, 48, false, 2);

        // A juce::Image shares its pixels when assigned, so each run needs a real copy to start
        // from the same ground.
        auto framework = ground.createCopy();
        {
            juce::Graphics g (framework);
            c.setUp (g);
            // The framework draws an image with the opacity of the current fill, so it is set to
            // full after setUp, which may have changed the fill.
            g.setOpacity (1.0f);
            g.drawImageTransformed (picture, c.transform);
            // The layer reaches the image only when it is ended, so this has to happen before the
            // Graphics goes away.
            if (c.inLayer)
                g.endTransparencyLayer();
        }

        auto copied = ground.createCopy();
        bool tookCopy = false;
        {
            // The Graphics only refers to the renderer, so the renderer is declared first and
            // outlives it.
            WindowRenderer renderer (copied);
            juce::Graphics g (renderer);
            c.setUp (g);
            // Called after setUp because the answer depends on the clip, transform and layer in
            // force at this moment.
            tookCopy = OpaqueImage::copy (g, picture, c.transform);
            // A refusal is followed by the ordinary drawing, so the pixel comparison below holds
            // for both answers.
            if (! tookCopy)
                g.drawImageTransformed (picture, c.transform);
            if (c.inLayer)
                g.endTransparencyLayer();
        }

        // The answer is checked apart from the pixels, because a needless refusal would still give
        // the right picture.
        EXPECT_EQ (tookCopy, c.copied) << c.what;
        EXPECT_LE (PixelDifference::between (framework, copied).worst, 1) << c.what;
    }
}

// Only the picture's opacity makes the copy stand for the framework's drawing, which blends: a
// drawing with the fill's opacity turned down is left to it, and so is every drawing where the
// context is not a WindowRenderer or the copy is switched off.
TEST (OpaqueImage, DimmedOrForeignOrSwitchedOffDrawingIsLeftToTheFramework)
{
    const auto picture = noise (juce::Image::ARGB, 8, 8, true, 4);
    auto image = noise (juce::Image::ARGB, 20, 20, false, 3);
    {
        WindowRenderer renderer (image);
        juce::Graphics g (renderer);
        g.setOpacity (0.5f);
        EXPECT_FALSE (OpaqueImage::copy (g, picture, {})) << "dimmed";
        // Setting a colour replaces the dimmed fill, so the same call on the same context is now
        // accepted.
        g.setColour (juce::Colours::white);
        EXPECT_TRUE (OpaqueImage::copy (g, picture, {})) << "a full colour again";

        // The switch is shared by all callers, so it must be turned on again before the test ends.
        // EXPECT carries on after a failure, which ensures that the restoring line is reached.
        OpaqueImage::copyEnabled = false;
        EXPECT_FALSE (OpaqueImage::copy (g, picture, {})) << "switched off";
        OpaqueImage::copyEnabled = true;
    }
    // The switch is on again and the fill is opaque here, so the kind of context is the one reason
    // left for the refusal.
    juce::Graphics plain (image);
    EXPECT_FALSE (OpaqueImage::copy (plain, picture, {})) << "the framework's own renderer";
}
