#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/controls/chart/PlotSpans.h"
#include "editor/controls/chart/TraceStroke.h"

#include <optional>
#include <vector>

// The part of juce::Graphics the chart's live layer draws with, drawing its shapes as PlotSpans
// and TraceStroke bands straight into the plot's pixels of a picture in device pixels (the
// control canvas, or the chart's own), and its text with the framework on the same picture.
// Coordinates are the chart's; lines are level or upright, as the chart draws them.
class SpanGraphics
{
public:
    // deviceArea: the plot's pixels in image; toDevice: the chart's coordinates to image's pixels.
    SpanGraphics (juce::Image& image, juce::Rectangle<int> deviceArea, const juce::AffineTransform& toDevice, float scale,
                  TraceStroke& strokes);

    void setColour (juce::Colour);
    void setGradientFill (const juce::ColourGradient&);
    void setFont (const juce::Font&);

    void fillRect (juce::Rectangle<float>);
    void drawLine (float x1, float y1, float x2, float y2, float thickness);
    void fillRoundedRectangle (juce::Rectangle<float>, float cornerSize);
    void drawRoundedRectangle (juce::Rectangle<float>, float cornerSize, float thickness);
    void drawText (const juce::String&, juce::Rectangle<float>, juce::Justification);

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

private:
    // The current fill set up for the pixels, built once per fill: the overlay's runs share one gradient.
    const PlotSpans::Paint& paint();

    juce::Image& image;
    const juce::Rectangle<int> area;
    const juce::AffineTransform toDevice, toPixelsTransform;
    const float scale;
    juce::Image::BitmapData pixels;
    PlotSpans spans;
    TraceStroke& strokes;

    juce::FillType fill;
    std::optional<PlotSpans::Paint> currentPaint;
    juce::Font font;
    std::optional<juce::Graphics> text;
    std::vector<juce::Point<float>> points;
};
