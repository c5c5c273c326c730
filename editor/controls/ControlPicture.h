#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/OpaqueImage.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

// Pictures of components painted in place over their parent's static layer, on one opaque canvas
// the size of the parent. Copying a component's area back gives the very pixels of painting it
// afresh over that layer. A picture on a transparent ground of the component's own size would not:
// JUCE's blending is not exactly associative, and its rasteriser is not exactly invariant under
// translation. So it only suits components that lie over nothing but the parent's static layer
// and overlap no other component that has a picture.
class ControlCanvas
{
public:
    // The parent's static layer at a device scale (nullptr when it has none at that scale), and
    // a number that changes whenever that layer is painted again.
    std::function<const juce::Image* (float scale)> groundAt;
    std::function<int()> groundGeneration;

    // Where one component's picture stands: stale until painted on the current canvas.
    struct Picture
    {
        bool valid = false;
        int canvasGeneration = -1;
        juce::Rectangle<int> area; // where on the canvas it was painted
    };

    // Draws the picture of component (a child of the parent) into g, whose origin is the
    // component's top left, first painting it with paintPicture over the ground when it is stale.
    // Returns false, drawing nothing, when there is no canvas for g's device scale.
    bool draw (juce::Graphics& g, const juce::Component& component, Picture& picture,
               const std::function<void (juce::Graphics&)>& paintPicture)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        const auto deviceArea = wholeDevicePixels (component.getBounds(), scale);
        auto* image = deviceArea.has_value() ? canvasAt (scale) : nullptr;
        if (image == nullptr || ! image->getBounds().contains (*deviceArea))
            return false;

        const auto area = *deviceArea;
        if (! picture.valid || picture.canvasGeneration != generation || picture.area != area)
        {
            // Drawn as sub-images: a whole-window image clipped to a small area still costs a
            // clip row for every row of the window.
            juce::Graphics onCanvas (*image);
            onCanvas.reduceClipRegion (area);
            onCanvas.drawImageAt (groundAt (scale)->getClippedImage (area), area.getX(), area.getY());
            onCanvas.addTransform (juce::AffineTransform::scale (scale));
            onCanvas.setOrigin (component.getPosition());
            paintPicture (onCanvas);

            picture.valid = true;
            picture.canvasGeneration = generation;
            picture.area = area;
        }

        // Only the part under the clip is handed over: JUCE builds an edge table for the whole
        // image drawn and then cuts out of it, row by row, whatever the clip leaves out (for the
        // chart, its header above a plot that is dirty on its own).
        const auto clip = ((g.getClipBounds() + component.getPosition()).toFloat() * scale).getSmallestIntegerContainer();
        const auto part = clip.getIntersection (area);
        if (part.isEmpty())
            return true;

        // The canvas is opaque: it starts as a copy of the opaque ground.
        OpaqueImage::draw (g, image->getClippedImage (part),
                           juce::AffineTransform::translation ((float) (part.getX() - area.getX()), (float) (part.getY() - area.getY()))
                               .scaled (1.0f / scale));
        return true;
    }

    // The canvas's pixels in deviceArea as picture last painted them (opaque), or an invalid
    // image when the picture is not current on the canvas or does not hold that area.
    juce::Image pixelsOf (const Picture& picture, juce::Rectangle<int> deviceArea) const
    {
        if (! picture.valid || picture.canvasGeneration != generation || ! picture.area.contains (deviceArea))
            return {};
        return canvas.getClippedImage (deviceArea);
    }

    // The area of bounds (in the parent's coordinates) in device pixels, when it is not empty
    // and lies on whole device pixels. Only such an area can be copied back from a picture pixel
    // for pixel: at a fractional scale its edges would share pixels with its neighbours.
    static std::optional<juce::Rectangle<int>> wholeDevicePixels (juce::Rectangle<int> bounds, float scale)
    {
        const auto exactArea = bounds.toFloat() * scale;
        const auto area = exactArea.toNearestInt();
        if (area.toFloat() != exactArea || area.isEmpty())
            return std::nullopt;
        return area;
    }

    // Whether draw() would paint component, a child of the parent, wholly from the canvas at this
    // device scale: its area then needs nothing of the parent's painting beneath it.
    bool covers (const juce::Component& component, float scale) const
    {
        const auto area = wholeDevicePixels (component.getBounds(), scale);
        const auto* ground = groundAt != nullptr ? groundAt (scale) : nullptr;
        return component.isVisible() && area.has_value() && ground != nullptr && ground->getBounds().contains (*area);
    }

    void release() { canvas = {}; ++generation; }

    // Every pixel of source copied as it is into dest (of the same format) with its top left at at.
    static void copyPixels (const juce::Image& source, juce::Image& dest, juce::Point<int> at)
    {
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (dest, at.x, at.y, source.getWidth(), source.getHeight(), juce::Image::BitmapData::writeOnly);
        jassert (from.pixelFormat == to.pixelFormat);
        for (int y = 0; y < from.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (from.width * from.pixelStride));
    }

private:

    // A new ground or scale starts a new canvas generation: every picture is then painted again.
    juce::Image* canvasAt (float scale)
    {
        const auto* ground = groundAt (scale);
        if (ground == nullptr)
            return nullptr;

        if (canvas.getBounds() != ground->getBounds() || scale != canvasScale || groundGeneration() != paintedGround)
        {
            // ARGB, as a window's peer paints into where the display shares memory with it: the
            // copies to the window are then whole rows (OpaqueImage), and the chart's plot
            // picture starts from the canvas's rows as they are.
            // Cleared, though every picture covers its area with the ground first: JUCE blends
            // the first pixel of each row of the ground over what lies beneath (weighted by
            // nothing, so the pixel is the same either way), and a memory checker would report
            // that read of pixels never written in every picture's first column.
            canvas = juce::Image (juce::Image::ARGB, ground->getWidth(), ground->getHeight(), true);
            canvasScale = scale;
            paintedGround = groundGeneration();
            ++generation;
        }
        return &canvas;
    }

    juce::Image canvas;
    float canvasScale = 0.0f;
    int paintedGround = -1;
    int generation = 0;
};

// A control's whole painting as a picture on the canvas. The control's own repaints make it
// stale, as with any cached component image.
class ControlPicture : public juce::CachedComponentImage
{
public:
    ControlPicture (juce::Component& control, ControlCanvas& sharedCanvas) : owner (control), canvas (sharedCanvas) {}

    void paint (juce::Graphics& g) override
    {
        if (! canvas.draw (g, owner, picture, [this] (juce::Graphics& p) { owner.paintEntireComponent (p, false); }))
            owner.paintEntireComponent (g, false);
    }

    bool invalidateAll() override { picture.valid = false; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { picture.valid = false; return true; }
    void releaseResources() override { picture.valid = false; }

private:
    juce::Component& owner;
    ControlCanvas& canvas;
    ControlCanvas::Picture picture;
};
