#pragma once

#include <juce_graphics/juce_graphics.h>

// The metering station's look, named once: its colours, gradients, line widths and font sizes.
// A colour drawn at several strengths is named once, and each use says the alpha it takes.
struct MeterStyle
{
    using Colour = juce::Colour;
    using uint8 = juce::uint8;

    // The station's sky blue (titles, captions, tile labels) and the darker edge of its boxes.
    static inline const Colour accent { 0xff38bdf8 };
    static inline const Colour edge { 0xff0284c7 };
    static inline const Colour gold { 0xffffd700 }; // gain reduction: its tile label, value and lit scale labels

    // The panel (a bevelled panel: fill top and bottom, border from start to end).
    static inline const Colour panelTop { 0xff0c192e }, panelBottom { 0xff060d19 }, panelBorderEnd { 0xff082042 };
    static constexpr float panelCorner = 8.0f, panelBorder = 1.5f, titleFont = 11.5f;

    // The readout strip and its tiles.
    static inline const Colour stripShadow { 0x60000000 }, stripTop { 0xff060e1c }, stripBottom { 0xff0a162b };
    static constexpr uint8 stripEdgeAlpha = 0x66;
    static constexpr float stripCorner = 4.0f, stripShadowDrop = 1.5f, stripOutline = 1.0f;
    static inline const Colour tileTop { 0xff030710 }, tileBottom { 0xff071020 }, tileSheen { 0x1affffff };
    static constexpr uint8 tileEdgeAlpha = 0x73;
    static constexpr float tileCorner = 3.0f, tileOutline = 0.9f, tileSheenHeight = 8.0f, labelFont = 8.5f, valueFont = 11.5f;
    static constexpr uint8 valueGlowAlpha = 0x59; // a glowing value is drawn twice, first at this alpha

    // A readout's value colour by level (dB), and the gain reduction's while nothing is reduced.
    static Colour levelColour (float db) noexcept
    {
        if (db >= 0.0f)   return Colour (0xffa5f3fc);
        if (db >= -6.0f)  return accent;
        if (db > -49.5f)  return Colour (0xff0ea5e9);
        return idle;
    }
    static inline const Colour idle { 0xff1e3a5f };

    // The meter bodies and their bars.
    static inline const Colour body { 0xff040914 };
    static constexpr uint8 bodyEdgeAlpha = 0x99;
    static constexpr float bodyCorner = 3.0f, barCorner = 2.0f, captionFont = 11.0f;
    // The level bars' gradient spans the whole body, bright at the top; the gain-reduction bar's
    // runs its own length, gold at 0 dB to red at its end.
    static juce::ColourGradient levelBar (float x, float top, float bottom)
    {
        juce::ColourGradient g (Colour (0xffa5f3fc), x, top, Colour (0xff0369a1), x, bottom, false);
        g.addColour (0.45, accent);
        g.addColour (0.75, edge);
        return g;
    }
    static juce::ColourGradient grBar (float x, float top, float bottom)
    {
        juce::ColourGradient g (gold, x, top, Colour (0xffff2b00), x, bottom, false);
        g.addColour (0.65, Colour (0xffff7000));
        return g;
    }
    // The marks across the level bars at 0 dB and -12 dB, reaching out either side of the body.
    static inline const Colour zeroMark { 0xe67dd3fc };
    static constexpr uint8 minus12MarkAlpha = 0xb2; // of edge
    static constexpr float zeroMarkReach = 3.0f, minus12MarkReach = 2.0f;

    // The gain-reduction scale: ticks either side of the body, labels that light up.
    static inline const Colour tickLeft { 0xff0369a1 }, scaleLabel { 0xff60a5fa };
    static constexpr float scaleFont = 10.0f;
};
