#include "WindowRenderer.h"

#include <cmath>


// The account below follows the software renderer of JUCE 7: a clip of rectangles stays a list of
// rectangles under a translation or a scale, and an opaque picture at a whole-pixel offset is
// blitted. Another version paints through the framework alone until that has been checked.
#if JUCE_MAJOR_VERSION == 7
constexpr bool accountChecked = true;
#else
constexpr bool accountChecked = false;
#endif

WindowRenderer::WindowRenderer (const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& initialClip)
    : juce::LowLevelGraphicsSoftwareRenderer (image, origin, initialClip),
      target (image)
{
    state.transform = juce::AffineTransform::translation (origin.toFloat());
    state.clip = initialClip;
    state.fill = juce::Colours::black;
}

WindowRenderer::WindowRenderer (const juce::Image& image)
    : WindowRenderer (image, {}, juce::RectangleList<int> (image.getBounds()))
{
}

void WindowRenderer::setOrigin (juce::Point<int> o)
{
    LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    state.transform = juce::AffineTransform::translation (o.toFloat()).followedBy (state.transform);
}

void WindowRenderer::addTransform (const juce::AffineTransform& t)
{
    LowLevelGraphicsSoftwareRenderer::addTransform (t);
    state.transform = t.followedBy (state.transform);
}

// Rectangles stay rectangles under a translation or a scale; the clip is then cut to the one the
// framework cuts it to (the smallest whole-pixel rectangle around it, or for an exclusion the
// largest within it). Under a turn or a flip it becomes a path.
bool WindowRenderer::keepsRectangles() const noexcept
{
    const auto& t = state.transform;
    return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
}

bool WindowRenderer::clipToRectangle (const juce::Rectangle<int>& r)
{
    if (state.clip.has_value() && keepsRectangles())
        state.clip->clipTo (r.transformedBy (state.transform));
    else
        state.clip.reset();
    return LowLevelGraphicsSoftwareRenderer::clipToRectangle (r);
}

bool WindowRenderer::clipToRectangleList (const juce::RectangleList<int>& list)
{
    if (state.clip.has_value() && keepsRectangles())
    {
        juce::RectangleList<int> inTarget;
        for (const auto& r : list)
            inTarget.add (r.transformedBy (state.transform));
        state.clip->clipTo (inTarget);
    }
    else
    {
        state.clip.reset();
    }
    return LowLevelGraphicsSoftwareRenderer::clipToRectangleList (list);
}

void WindowRenderer::excludeClipRectangle (const juce::Rectangle<int>& r)
{
    if (state.clip.has_value() && keepsRectangles())
    {
        const auto area = r.toFloat().transformedBy (state.transform);
        const auto left = (int) std::ceil (area.getX()), top = (int) std::ceil (area.getY());
        state.clip->subtract ({ left, top, (int) std::floor (area.getRight()) - left, (int) std::floor (area.getBottom()) - top });
    }
    else
    {
        state.clip.reset();
    }
    LowLevelGraphicsSoftwareRenderer::excludeClipRectangle (r);
}

void WindowRenderer::clipToPath (const juce::Path& path, const juce::AffineTransform& t)
{
    state.clip.reset();
    LowLevelGraphicsSoftwareRenderer::clipToPath (path, t);
}

void WindowRenderer::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t)
{
    state.clip.reset();
    LowLevelGraphicsSoftwareRenderer::clipToImageAlpha (image, t);
}

void WindowRenderer::saveState()
{
    LowLevelGraphicsSoftwareRenderer::saveState();
    saved.push_back (state);
}

void WindowRenderer::restoreState()
{
    LowLevelGraphicsSoftwareRenderer::restoreState();
    if (! saved.empty())
    {
        state = std::move (saved.back());
        saved.pop_back();
    }
}

// A layer is a picture of its own, blended into the target when it ends: what is drawn into it
// must not land in the target.
void WindowRenderer::beginTransparencyLayer (float opacity)
{
    LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    saved.push_back (state);
    state.inLayer = true;
}

void WindowRenderer::endTransparencyLayer()
{
    LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    if (! saved.empty())
    {
        state = std::move (saved.back());
        saved.pop_back();
    }
}

void WindowRenderer::setFill (const juce::FillType& fill)
{
    LowLevelGraphicsSoftwareRenderer::setFill (fill);
    state.fill = fill.colour;
}

void WindowRenderer::setOpacity (float opacity)
{
    LowLevelGraphicsSoftwareRenderer::setOpacity (opacity);
    state.fill = state.fill.withAlpha (opacity);
}

std::optional<WindowRenderer::Blit> WindowRenderer::wholePixelBlit (const juce::AffineTransform& transform) const
{
    if (! accountChecked || state.inLayer || ! state.clip.has_value() || state.fill.getAlpha() != 0xff)
        return std::nullopt;

    const auto t = transform.followedBy (state.transform);
    const auto near = [] (float a, float b) { return std::abs (a - b) < 0.001f; };
    const auto at = juce::Point<float> (t.getTranslationX(), t.getTranslationY()).roundToInt();
    if (! (near (t.mat00, 1.0f) && near (t.mat11, 1.0f) && near (t.mat01, 0.0f) && near (t.mat10, 0.0f)
           && near (t.getTranslationX(), (float) at.x) && near (t.getTranslationY(), (float) at.y)))
        return std::nullopt;

    return Blit { target, at, *state.clip };
}

namespace
{
struct WindowLookAndFeel : juce::LookAndFeel_V4
{
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& clip) override
    {
        return std::make_unique<WindowRenderer> (image, origin, clip);
    }
};

// Editors come and go on the message thread only.
int installed = 0;
std::unique_ptr<WindowLookAndFeel> windowLookAndFeel;
} // namespace

WindowRenderer::Installed::Installed()
{
    if (installed++ == 0)
    {
        windowLookAndFeel = std::make_unique<WindowLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (windowLookAndFeel.get());
    }
}

WindowRenderer::Installed::~Installed()
{
    if (--installed == 0)
    {
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == windowLookAndFeel.get())
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        windowLookAndFeel.reset();
    }
}
