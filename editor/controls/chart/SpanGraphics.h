#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/controls/chart/PlotSpans.h"
#include "editor/controls/chart/TraceStroke.h"

#include <optional>
#include <vector>

// The part of juce::Graphics the chart's live layer draws with, on a picture in device pixels (the
// control canvas, or the chart's own), in the chart's coordinates. A narrow back end: rectangles,
// level and upright lines, rounded rectangles and the traces' three shapes, filled with a colour or
// a linear gradient along an axis at full opacity, are drawn as PlotSpans and TraceStroke bands
// straight into the plot's pixels; every other call (text, paths, ellipses, lines at an angle,
// radial and diagonal gradients, a gradient made translucent) is handed to the framework's own
// graphics on the same picture, clipped to the plot and under the same transform.
class SpanGraphics
{
public:
    // deviceArea: the plot's pixels in image; toDevice: the chart's coordinates to image's pixels.
    SpanGraphics (juce::Image& image, juce::Rectangle<int> deviceArea, const juce::AffineTransform& toDevice, float scale,
                  TraceStroke& strokes);

    void setColour (juce::Colour);
    void setGradientFill (const juce::ColourGradient&);
    void setOpacity (float); // as the framework's: a colour's alpha becomes it, a gradient is dimmed by it
    void setFont (const juce::Font&);

    void fillRect (juce::Rectangle<float>);
    void drawLine (float x1, float y1, float x2, float y2, float thickness);
    void fillRoundedRectangle (juce::Rectangle<float>, float cornerSize);
    void drawRoundedRectangle (juce::Rectangle<float>, float cornerSize, float thickness);

    // Always the framework's.
    void drawText (const juce::String&, juce::Rectangle<float>, juce::Justification);
    void fillEllipse (juce::Rectangle<float>);
    void drawEllipse (juce::Rectangle<float>, float thickness);
    void fillPath (const juce::Path&, const juce::AffineTransform& = {});
    void strokePath (const juce::Path&, const juce::PathStrokeType&, const juce::AffineTransform& = {});

    // A trace (a path of lines, left to right) in the picture's device pixels: turned once for
    // everything drawn along it.
    struct Trace
    {
        std::vector<juce::Point<float>> points;
    };
    // A point in the chart's coordinates in the picture's device pixels, as the traces take them.
    juce::Point<float> toPixels (juce::Point<float> p) const noexcept { return p.transformedBy (toPixelsTransform); }

    // The spectra: the area below a trace down to the plot's bottom, its last point joined to
    // (right, bottom); a run of the colour overlay; a trace's stroke.
    void fillBelowTrace (const Trace& trace, float right);
    void fillUnderChord (const std::vector<juce::Point<float>>& chain, juce::Point<float> chordEnd);
    void strokeTrace (const Trace& trace, float width);

    // How many calls were handed to the framework (for tests).
    int framework() const noexcept { return handedOver; }

private:
    // The current fill set up for the pixels, built once per fill (the overlay's runs share one
    // gradient); null where the spans cannot draw it.
    const PlotSpans::Paint* paint();

    // The framework's graphics on the picture with the current fill and font, made on first use:
    // most frames need none.
    juce::Graphics& onFramework();
    // A path in the picture's pixels, filled or stroked by the framework.
    void fillPixelPath (const juce::Path&);

    juce::Image& image;
    const juce::Rectangle<int> area;
    const juce::AffineTransform toDevice, toPixelsTransform;
    const float scale;
    juce::Image::BitmapData pixels;
    PlotSpans spans;
    TraceStroke& strokes;

    juce::FillType fill;
    std::optional<std::optional<PlotSpans::Paint>> currentPaint; // outer: worked out; inner: drawable
    juce::Font font;
    std::optional<juce::Graphics> fallback;
    int handedOver = 0;
    std::vector<juce::Point<float>> points;
};
