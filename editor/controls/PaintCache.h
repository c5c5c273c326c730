#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/OpaqueImage.h"

#include <cmath>
#include <functional>

// Which part of a painting to draw. A painting that is cached is split in two: the static layer
// (what only changes with the state its cache is keyed on) and the live layer (what moves with the
// audio or the controls). Both are drawn by the same code in the same order; drawing both at once
// is the uncached painting.
enum PaintLayers
{
    staticLayer = 1,
    liveLayer = 2,
    allLayers = staticLayer | liveLayer
};

// The static layer of a component's painting kept as a picture at the device scale it was last
// drawn at. It is painted again, by the painting code itself, only when the component's size, the
// device scale or the state it shows (the key) changed, or after invalidate().
template <typename Key>
class PaintCache
{
public:
    // Draws the layer over area (the component's local bounds) into g, first painting it with
    // paintLayer when it is stale. An opaque layer (one that covers every pixel) is kept without
    // an alpha channel and copied rather than blended. The picture is copied back pixel for pixel
    // only where its pixels are the window's own: at a whole-number device scale, or at any scale
    // for a component whose top left is the window's (areaAtDeviceOrigin), painted with the very
    // transform the window would use. Elsewhere it returns false, drawing nothing.
    bool draw (juce::Graphics& g, juce::Rectangle<int> area, bool opaque, const Key& key,
               const std::function<void (juce::Graphics&)>& paintLayer, bool areaAtDeviceOrigin = false)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto wholeScale = scale == std::floor (scale);
        if (area.isEmpty() || ! (wholeScale || (areaAtDeviceOrigin && area.getPosition().isOrigin())))
            return false;

        // A fractional scale may end the area part-way into a device pixel; that pixel is
        // painted (and kept) just as the window paints it.
        const auto width = juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale - 0.001f));
        const auto height = juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale - 0.001f));
        const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;

        if (image.isNull() || image.getWidth() != width || image.getHeight() != height || image.getFormat() != format)
        {
            image = juce::Image (format, width, height, true);
            stale = true;
        }

        const auto toPicture = wholeScale
                                   ? juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                         .scaled ((float) width / (float) area.getWidth(),
                                                  (float) height / (float) area.getHeight())
                                   : juce::AffineTransform::scale (scale);

        if (stale || scale != paintedScale || area != paintedArea || ! (key == paintedKey))
        {
            image.clear (image.getBounds());
            juce::Graphics layer (image);
            layer.addTransform (toPicture);
            paintLayer (layer);

            paintedScale = scale;
            paintedArea = area;
            paintedKey = key;
            stale = false;
            ++generation;
        }

        // The image is drawn with the current fill's opacity: whatever the caller set last must not dim it.
        // Only the part under the clip is handed over: JUCE builds an edge table for the whole
        // image drawn before it clips it, which for a window-sized picture behind a few small
        // dirty regions costs more than the copy itself.
        const auto toArea = wholeScale ? juce::AffineTransform::scale ((float) area.getWidth() / (float) width,
                                                                       (float) area.getHeight() / (float) height)
                                             .translated ((float) area.getX(), (float) area.getY())
                                       : juce::AffineTransform::scale (1.0f / scale);
        const auto clip = g.getClipBounds().expanded (1).getIntersection (area);
        if (clip.isEmpty())
            return true;

        // An opaque picture is copied a tile at a time, skipping the tiles that no dirty rectangle
        // reaches: JUCE also cuts every hole of the clip out of that edge table row by row, and a
        // tick's few small dirty rectangles far apart leave a bounding box of mostly holes. A
        // pixel that two tiles' clips share (at fractional scales) is copied twice, identically.
        if (! opaque)
        {
            drawPart (g, clip, toArea);
            return true;
        }

        constexpr int tileSize = 128;
        for (int y = clip.getY(); y < clip.getBottom(); y += tileSize)
            for (int x = clip.getX(); x < clip.getRight(); x += tileSize)
            {
                const auto tile = juce::Rectangle<int> (x, y, tileSize, tileSize).getIntersection (clip);
                if (! g.clipRegionIntersects (tile))
                    continue;

                // Drawn over the clip's own bounds within the tile: where the dirty area there is
                // one rectangle, the image's edge table is that rectangle and nothing is cut out.
                juce::Graphics::ScopedSaveState saved (g);
                if (g.reduceClipRegion (tile))
                    drawPart (g, g.getClipBounds().getIntersection (tile), toArea);
            }
        return true;
    }

    void invalidate() noexcept { stale = true; }

    // The picture as last painted at this device scale, or nullptr when there is none; its
    // generation changes whenever it is painted again.
    const juce::Image* pictureAt (float scale) const noexcept
    {
        return ! stale && image.isValid() && scale == paintedScale ? &image : nullptr;
    }
    int getGeneration() const noexcept { return generation; }

    // Frees the picture; the next draw paints it again.
    void release() { image = {}; }

private:
    // The picture's pixels under clip (in the component's coordinates), drawn at full opacity.
    void drawPart (juce::Graphics& g, juce::Rectangle<int> clip, const juce::AffineTransform& toArea) const
    {
        const auto part = clip.toFloat().transformedBy (toArea.inverted()).getSmallestIntegerContainer()
                              .getIntersection (image.getBounds());
        if (part.isEmpty())
            return;

        const auto transform = juce::AffineTransform::translation ((float) part.getX(), (float) part.getY()).followedBy (toArea);
        if (image.getFormat() == juce::Image::RGB)
        {
            OpaqueImage::draw (g, image.getClippedImage (part), transform);
            return;
        }

        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.drawImageTransformed (image.getClippedImage (part), transform);
    }

    juce::Image image;
    bool stale = true;
    int generation = 0;
    float paintedScale = 0.0f;
    juce::Rectangle<int> paintedArea;
    Key paintedKey {};
};
