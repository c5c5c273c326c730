#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iterator>

// Where the metering station's parts lie in a window of a given height. The painting draws these
// rectangles and the timer's repaint rectangles are computed from them (grown to whole pixels by
// what their strokes and glyph edges reach), so the two cannot drift apart.
struct MeterLayout
{
    using Rect = juce::Rectangle<float>;

    explicit MeterLayout (float windowHeight = 750.0f) noexcept
        : meterHeight (windowHeight - 448.0f),
          panel (805.0f, 324.0f, 235.0f, windowHeight - 338.0f),
          inMeter (836.5f, 398.0f, 20.0f, meterHeight),
          grMeter (911.5f, 398.0f, 22.0f, meterHeight),
          outMeter (988.5f, 398.0f, 20.0f, meterHeight)
    {
    }

    float meterHeight;                     // the meter bodies' height
    Rect panel;                            // the metering panel, all that the timer repaints
    Rect title { 805.0f, 332.0f, 235.0f, 16.0f };
    Rect strip { 814.5f, 350.0f, 216.0f, 38.0f }; // the readout strip behind the three tiles
    Rect inTile { 814.5f, 354.0f, 64.0f, 30.0f }, grTile { 890.5f, 354.0f, 64.0f, 30.0f }, outTile { 966.5f, 354.0f, 64.0f, 30.0f };
    Rect inMeter, grMeter, outMeter;       // the meter bodies

    static constexpr float bodyInset = 2.0f;     // between a body's edge and its bar
    static constexpr float scaleGap = 5.5f;      // between the gain-reduction body and its labels
    static constexpr float tickLength = 4.0f;    // the gain-reduction scale's ticks, either side
    static constexpr int grScaleMarks[] { 0, 3, 6, 9, 12, 18, 24 };
    static constexpr float grScaleMaxDb = 24.0f;

    // Text areas, on whole pixels (truncated towards zero).
    static Rect tileLabel (Rect tile) noexcept { return { whole (tile.getX()), whole (tile.getY() + 1.5f), tile.getWidth(), 10.0f }; }
    static Rect tileValue (Rect tile) noexcept { return { whole (tile.getX()), whole (tile.getY() + 12.0f), tile.getWidth(), 16.0f }; }
    static Rect caption (Rect meter) noexcept { return { whole (meter.getCentreX() - 25.0f), whole (meter.getBottom() + 4.0f), 50.0f, 16.0f }; }

    // A bar's room inside its body: from bodyInset below the top to bodyInset above the foot.
    static float barRoom (Rect meter) noexcept { return meter.getHeight() - 2.0f * bodyInset; }

    // The row of a gain-reduction scale mark, and its label beside the body.
    float grMarkY (int db) const noexcept { return (float) db / grScaleMaxDb * barRoom (grMeter) + grMeter.getY() + bodyInset; }
    Rect grLabel (int db) const noexcept { return { grMeter.getRight() + scaleGap, whole (grMarkY (db) - 7.0f), 24.0f, 14.0f }; }
    Rect grBar (float height) const noexcept { return grMeter.reduced (bodyInset).withHeight (height); }

    // Repaint rectangles. The bodies' outline is strokeWidth wide, centred on their edge; glyphs
    // are antialiased up to glyphMargin outside their text area.
    static constexpr float strokeWidth = 1.0f, glyphMargin = 1.0f;
    static juce::Rectangle<int> pixelsOf (Rect drawn, float reach) noexcept { return drawn.expanded (reach).getSmallestIntegerContainer(); }
    static juce::Rectangle<int> valueRepaint (Rect tile) noexcept { return pixelsOf (tileValue (tile), glyphMargin); }
    static juce::Rectangle<int> meterRepaint (Rect meter) noexcept { return pixelsOf (meter, strokeWidth / 2.0f); }
    juce::Rectangle<int> grLabelsRepaint() const noexcept
    {
        return pixelsOf (grLabel (grScaleMarks[0]).getUnion (grLabel (grScaleMarks[std::size (grScaleMarks) - 1])), glyphMargin);
    }
    juce::Rectangle<int> area() const noexcept { return panel.toNearestInt(); }

private:
    static float whole (float v) noexcept { return (float) (int) v; }
};
