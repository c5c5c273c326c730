#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

// Pictures of resting controls, painted in place over their parent's static layer on one opaque
// canvas the size of the parent. Copying a control's area back gives the very pixels of painting
// it afresh over that layer. A picture on a transparent ground of the control's own size would
// not: JUCE's blending is not exactly associative, and its rasteriser is not exactly invariant
// under translation. So it only suits controls that lie over nothing but the parent's static
// layer and overlap no other control.
class ControlCanvas
{
public:
    // The parent's static layer at a device scale (nullptr when it has none at that scale), and
    // a number that changes whenever that layer is painted again.
    std::function<const juce::Image* (float scale)> groundAt;
    std::function<int()> groundGeneration;

    // The canvas for painting at this scale, or nullptr when there is no ground to paint on.
    // A new ground or scale starts a new canvas generation: every picture is then painted again.
    juce::Image* canvasAt (float scale)
    {
        const auto* ground = groundAt (scale);
        if (ground == nullptr)
            return nullptr;

        if (canvas.getBounds() != ground->getBounds() || scale != canvasScale || groundGeneration() != paintedGround)
        {
            canvas = juce::Image (juce::Image::RGB, ground->getWidth(), ground->getHeight(), false);
            canvasScale = scale;
            paintedGround = groundGeneration();
            ++generation;
        }
        return &canvas;
    }

    const juce::Image* currentGround() const { return groundAt (canvasScale); }
    int getGeneration() const noexcept { return generation; }

    void release() { canvas = {}; ++generation; }

private:
    juce::Image canvas;
    float canvasScale = 0.0f;
    int paintedGround = -1;
    int generation = 0;
};

// One control's picture on the shared canvas. The control's own repaints make it stale, as with
// any cached component image.
class ControlPicture : public juce::CachedComponentImage
{
public:
    ControlPicture (juce::Component& control, ControlCanvas& sharedCanvas) : owner (control), canvas (sharedCanvas) {}

    void paint (juce::Graphics& g) override
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        // Only whole device pixels keep the canvas aligned with the window.
        auto* image = scale == std::floor (scale) ? canvas.canvasAt (scale) : nullptr;
        const auto area = owner.getBounds() * scale;

        if (image == nullptr || area.isEmpty() || ! image->getBounds().contains (area))
        {
            owner.paintEntireComponent (g, false);
            return;
        }

        if (! valid || paintedGeneration != canvas.getGeneration())
        {
            // Drawn as sub-images: a whole-window image clipped to a small area still costs a
            // clip row for every row of the window.
            juce::Graphics picture (*image);
            picture.reduceClipRegion (area);
            picture.drawImageAt (canvas.currentGround()->getClippedImage (area), area.getX(), area.getY());
            picture.addTransform (juce::AffineTransform::scale (scale));
            picture.setOrigin (owner.getPosition());
            owner.paintEntireComponent (picture, false);

            valid = true;
            paintedGeneration = canvas.getGeneration();
        }

        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.drawImageTransformed (image->getClippedImage (area), juce::AffineTransform::scale (1.0f / scale));
    }

    bool invalidateAll() override { valid = false; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { valid = false; return true; }
    void releaseResources() override { valid = false; }

private:
    juce::Component& owner;
    ControlCanvas& canvas;
    bool valid = false;
    int paintedGeneration = -1;
};
