/*
 * Draws chart shapes into one area of an image, writing spans of pixels directly where the current
 * fill allows it and handing the rest to the framework. Each span shape asks paint() for a
 * prepared fill; a null answer sends the same shape through onFramework(), as do text, ellipses,
 * general paths and slanted lines regardless of fill. Callers pass chart coordinates, except for a
 * trace's points, which are already in the area's own pixels. Setting a colour, gradient or
 * opacity discards the prepared fill, so the next shape works it out again.
 */
#include "SpanGraphics.h"

#include <cmath>

namespace
{
    // The lines through points, in order, as an open path (points holds two or more).
    juce::Path throughPoints (const std::vector<juce::Point<float>>& points)
    {
        juce::Path path;
        path.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo (points[i]);
        return path;
    }
}

// The pixel transform is the device transform shifted by the area's corner: with the area at x =
// 40, device x = 50 becomes pixel 10. The spans keep a reference to pixels, so pixels must be
// constructed before them and outlive them.
SpanGraphics::SpanGraphics (juce::Image& target, juce::Rectangle<int> deviceArea, const juce::AffineTransform& chartToDevice,
                            float deviceScale, TraceStroke& traceStrokes)
    : image (target),
      area (deviceArea),
      toDevice (chartToDevice),
      toPixelsTransform (chartToDevice.translated ((float) -deviceArea.getX(), (float) -deviceArea.getY())),
      scale (deviceScale),
      pixels (target, deviceArea.getX(), deviceArea.getY(), deviceArea.getWidth(), deviceArea.getHeight(),
              juce::Image::BitmapData::readWrite),
      spans (pixels),
      strokes (traceStrokes)
{
}

void SpanGraphics::setColour (juce::Colour colour)
{
    fill = juce::FillType (colour);
    currentPaint.reset();
}

void SpanGraphics::setGradientFill (const juce::ColourGradient& gradient)
{
    fill = juce::FillType (gradient);
    currentPaint.reset();
}

void SpanGraphics::setOpacity (float opacity)
{
    // This alters the fill in place, so it applies to the colour or gradient already set; a later
    // setColour or setGradientFill replaces it, opacity included.
    fill.setOpacity (opacity);
    currentPaint.reset();
}

void SpanGraphics::setFont (const juce::Font& newFont) { font = newFont; }

// The nested optional has three states: outer empty means not worked out since the fill changed,
// inner empty means worked out but unsupported, and otherwise it holds the paint. An unsupported
// fill is thus tested once, not for each shape. The pointer returned is into this object and lasts
// only until the fill next changes.
const PlotSpans::Paint* SpanGraphics::paint()
{
    if (! currentPaint.has_value())
    {
        currentPaint.emplace();
        if (PlotSpans::Paint::supports (fill, toPixelsTransform))
            currentPaint->emplace (fill, toPixelsTransform, area.getWidth(), area.getHeight());
    }
    return currentPaint->has_value() ? &**currentPaint : nullptr;
}

juce::Graphics& SpanGraphics::onFramework()
{
    if (! fallback.has_value())
    {
        fallback.emplace (image);
        // The clip comes before the transform because the area is in device pixels; afterwards it
        // would be read in chart units.
        fallback->reduceClipRegion (area);
        fallback->addTransform (toDevice);
    }
    // The context is kept between calls while the fill and font may have changed, so both are set
    // at each handover.
    fallback->setFillType (fill);
    fallback->setFont (font);
    ++handedOver;
    return *fallback;
}

void SpanGraphics::fillPixelPath (const juce::Path& path)
{
    // The context already applies toDevice, so the inverse takes pixels back to chart units first.
    // The net effect is a shift by the area's corner: with the area at (40, 10), path point (5, 5)
    // lands at (45, 15) in the image.
    onFramework().fillPath (path, toPixelsTransform.inverted());
}

void SpanGraphics::fillRect (juce::Rectangle<float> r)
{
    if (const auto* p = paint())
        spans.fillRect (r.transformedBy (toPixelsTransform), *p);
    else
        onFramework().fillRect (r);
}

// A level or upright line as the framework draws one: a rectangle thickness wide around it, cut
// square at its ends.
void SpanGraphics::drawLine (float x1, float y1, float x2, float y2, float thickness)
{
    const auto* p = paint();
    if (p == nullptr || (x1 != x2 && y1 != y2))
    {
        onFramework().drawLine (x1, y1, x2, y2, thickness);
        return;
    }

    const auto half = 0.5f * thickness;
    // The ends may come in either order, hence the min and max. A level line from (30, 20) to (10,
    // 20), 2 thick, becomes the rectangle from (10, 19) to (30, 21).
    const auto r = y1 == y2 ? juce::Rectangle<float>::leftTopRightBottom (juce::jmin (x1, x2), y1 - half, juce::jmax (x1, x2), y1 + half)
                            : juce::Rectangle<float>::leftTopRightBottom (x1 - half, juce::jmin (y1, y2), x1 + half, juce::jmax (y1, y2));
    spans.fillRect (r.transformedBy (toPixelsTransform), *p);
}

void SpanGraphics::fillRoundedRectangle (juce::Rectangle<float> r, float cornerSize)
{
    // The transform reaches only the rectangle, so the corner size is scaled separately; the
    // framework call takes both in chart units.
    if (const auto* p = paint())
        spans.fillRoundedRect (r.transformedBy (toPixelsTransform), cornerSize * scale, *p);
    else
        onFramework().fillRoundedRectangle (r, cornerSize);
}

void SpanGraphics::drawRoundedRectangle (juce::Rectangle<float> r, float cornerSize, float thickness)
{
    if (const auto* p = paint())
        spans.strokeRoundedRect (r.transformedBy (toPixelsTransform), cornerSize * scale, thickness * scale, *p);
    else
        onFramework().drawRoundedRectangle (r, cornerSize, thickness);
}

void SpanGraphics::drawText (const juce::String& string, juce::Rectangle<float> where, juce::Justification justification)
{
    onFramework().drawText (string, where, justification);
}

void SpanGraphics::fillEllipse (juce::Rectangle<float> r) { onFramework().fillEllipse (r); }
void SpanGraphics::drawEllipse (juce::Rectangle<float> r, float thickness) { onFramework().drawEllipse (r, thickness); }
void SpanGraphics::fillPath (const juce::Path& path, const juce::AffineTransform& t) { onFramework().fillPath (path, t); }

void SpanGraphics::strokePath (const juce::Path& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& t)
{
    onFramework().strokePath (path, stroke, t);
}

// The traces' shapes with a fill the spans cannot draw: the same outlines as paths in the
// picture's pixels.
void SpanGraphics::fillBelowTrace (const Trace& trace, float right)
{
    // Only right needs converting, since the trace's points are already in pixels.
    const auto rightInPixels = juce::Point<float> (right, 0.0f).transformedBy (toPixelsTransform).x;
    if (const auto* p = paint())
    {
        spans.fillBelow (trace.points, rightInPixels, *p);
        return;
    }
    if (trace.points.size() < 2)
        return;

    const auto bottom = (float) area.getHeight();
    juce::Path below;
    below.startNewSubPath (trace.points.front().x, bottom);
    for (auto point : trace.points)
        below.lineTo (point);
    below.lineTo (rightInPixels, bottom);
    below.closeSubPath();
    fillPixelPath (below);
}

void SpanGraphics::fillUnderChord (const std::vector<juce::Point<float>>& chain, juce::Point<float> chordEnd)
{
    // The converted chain goes into a member cleared on each call, so its storage is reused.
    points.clear();
    for (auto p : chain)
        points.push_back (p.transformedBy (toPixelsTransform));
    const auto end = chordEnd.transformedBy (toPixelsTransform);

    if (const auto* p = paint())
    {
        spans.fillUnderChord (points, end, *p);
        return;
    }
    if (points.size() < 2)
        return;

    auto run = throughPoints (points);
    run.lineTo (end);
    run.closeSubPath();
    fillPixelPath (run);
}

void SpanGraphics::strokeTrace (const Trace& trace, float width)
{
    if (const auto* p = paint())
    {
        strokes.paint (pixels, trace.points, width * scale, *p);
        return;
    }
    if (trace.points.size() < 2)
        return;

    // The outline is built in pixels, so the width is scaled here, and fillPixelPath then fills it
    // as an ordinary shape.
    juce::Path outline;
    juce::PathStrokeType (width * scale, juce::PathStrokeType::curved).createStrokedPath (outline, throughPoints (trace.points));
    fillPixelPath (outline);
}
