#include "SpanGraphics.h"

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

void SpanGraphics::setFont (const juce::Font& newFont) { font = newFont; }

const PlotSpans::Paint& SpanGraphics::paint()
{
    if (! currentPaint.has_value())
        currentPaint.emplace (fill, toPixelsTransform, area.getWidth(), area.getHeight());
    return *currentPaint;
}

void SpanGraphics::fillRect (juce::Rectangle<float> r)
{
    spans.fillRect (r.transformedBy (toPixelsTransform), paint());
}

// A line as the framework draws one: a rectangle thickness wide around it, cut square at its ends.
void SpanGraphics::drawLine (float x1, float y1, float x2, float y2, float thickness)
{
    jassert (x1 == x2 || y1 == y2);
    const auto half = 0.5f * thickness;
    const auto r = y1 == y2 ? juce::Rectangle<float>::leftTopRightBottom (juce::jmin (x1, x2), y1 - half, juce::jmax (x1, x2), y1 + half)
                            : juce::Rectangle<float>::leftTopRightBottom (x1 - half, juce::jmin (y1, y2), x1 + half, juce::jmax (y1, y2));
    spans.fillRect (r.transformedBy (toPixelsTransform), paint());
}

void SpanGraphics::fillRoundedRectangle (juce::Rectangle<float> r, float cornerSize)
{
    spans.fillRoundedRect (r.transformedBy (toPixelsTransform), cornerSize * scale, paint());
}

void SpanGraphics::drawRoundedRectangle (juce::Rectangle<float> r, float cornerSize, float thickness)
{
    spans.strokeRoundedRect (r.transformedBy (toPixelsTransform), cornerSize * scale, thickness * scale, paint());
}

void SpanGraphics::drawText (const juce::String& string, juce::Rectangle<float> where, juce::Justification justification)
{
    // Made only when text is drawn: most frames draw none.
    if (! text.has_value())
    {
        text.emplace (image);
        text->reduceClipRegion (area);
        text->addTransform (toDevice);
    }
    text->setFont (font);
    text->setFillType (fill);
    text->drawText (string, where, justification);
}

void SpanGraphics::fillBelowTrace (const Trace& trace, float right)
{
    spans.fillBelow (trace.points, juce::Point<float> (right, 0.0f).transformedBy (toPixelsTransform).x, paint());
}

void SpanGraphics::fillUnderChord (const std::vector<juce::Point<float>>& chain, juce::Point<float> chordEnd)
{
    points.clear();
    for (auto p : chain)
        points.push_back (p.transformedBy (toPixelsTransform));
    spans.fillUnderChord (points, chordEnd.transformedBy (toPixelsTransform), paint());
}

void SpanGraphics::strokeTrace (const Trace& trace, float width)
{
    strokes.paint (pixels, trace.points, width * scale, paint());
}
