#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

// The framework's software renderer, keeping its own account (through the calls a painting makes,
// all public) of the transform, the clip and the fill's opacity, so that an opaque picture can be
// copied straight into the pixels it paints (OpaqueImage) where the framework would blit it pixel
// for pixel anyway. Its drawing is the framework's: it only adds the account.
class WindowRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    WindowRenderer (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& initialClip);
    explicit WindowRenderer (const juce::Image& target);

    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;

    // Where a picture drawn with transform lands pixel for pixel at full opacity: the target, the
    // picture's top left on it and the clip's rectangles in its pixels. Nothing where the picture
    // would be resampled, dimmed, drawn into a transparency layer or clipped by anything but
    // rectangles; there it is left to the framework.
    struct Blit
    {
        juce::Image target;
        juce::Point<int> at;
        const juce::RectangleList<int>& clip;
    };
    std::optional<Blit> wholePixelBlit (const juce::AffineTransform& transform) const;

    // While one exists, the windows of this plug-in paint through a WindowRenderer (it is the
    // default look-and-feel's graphics context, which the peers ask for), as they would through
    // the framework's own renderer otherwise.
    class Installed
    {
    public:
        Installed();
        ~Installed();
        Installed (const Installed&) = delete;
        Installed& operator= (const Installed&) = delete;
    };

private:
    struct State
    {
        juce::AffineTransform transform;              // the painting's coordinates to the target's pixels
        std::optional<juce::RectangleList<int>> clip; // in the target's pixels; none: not rectangles
        juce::Colour fill;                            // its alpha is the opacity pictures are drawn at
        bool inLayer = false;
    };

    bool keepsRectangles() const noexcept;

    juce::Image target;
    State state;
    std::vector<State> saved;
};
