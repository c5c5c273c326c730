#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The chart's look, named once: every colour, gradient, line width and font size the chart draws
// with, and the band colours the editor's band buttons share. A colour drawn at several strengths
// is named once with its full alpha, and each use says the alpha it takes. Changing the look is a
// change here; the painting code holds no colours of its own.
struct ChartStyle
{
    using Colour = juce::Colour;
    using uint8 = juce::uint8;

    // What the circuit character (the style value) colours: the bars, the harmonic scale, the
    // title and the colour overlay.
    struct Theme
    {
        const char* title;
        Colour accent, barBase, titleColour, overlayTop, overlayBottom;
    };
    static inline const std::array<Theme, 3> themes {{
        { "FET | FAST ODD", Colour (0xff00e5ff), Colour (0xff0088cc), Colour (0xff00d2ff), Colour (0xff00e5ff), Colour (0x0aff3d00) },
        { "OPTO | 2ND SHEEN", Colour (0xffffab00), Colour (0xffff6f00), Colour (0xffffb74d), Colour (0xffffd54f), Colour (0x0aff6f00) },
        { "TUBE | TRIODE", Colour (0xffff3d00), Colour (0xffb71c1c), Colour (0xffff5252), Colour (0xffff3d00), Colour (0x0ad500f9) },
    }};
    static int themeIndexFor (float style) noexcept { return style > 1.5f ? 2 : (style > 0.5f ? 1 : 0); }
    static const Theme& themeFor (float style) noexcept { return themes[(size_t) themeIndexFor (style)]; }

    // The band limits: the low one cyan, the high one orange, in the chart and on the band buttons.
    struct Band
    {
        Colour line;       // the handle, the box outline, the split bar's end, the button's outline
        Colour text;       // the box's text (and the header's split text, the button's text when on)
        Colour boxFill;    // the box above the plot
        Colour buttonFill; // the band button when on
    };
    static inline const Band bandLow { Colour (0xff00e5ff), Colour (0xff00f5d4), Colour (0xff0a1622), Colour (0xff081c26) };
    static inline const Band bandHigh { Colour (0xffff7043), Colour (0xffffab91), Colour (0xff200f07), Colour (0xff261108) };
    static constexpr uint8 handleGlowAlpha = 0x33, splitBarAlpha = 0x70;
    static constexpr float handleGlowWidth = 5.0f, handleWidth = 1.8f, splitBarHeight = 1.0f;
    static inline const Colour outsideBand { 0x6504070d }; // shade over the plot outside the limits
    static constexpr float boxFont = 8.5f, boxCorner = 3.0f, boxOutline = 1.0f;

    // The spectra. The dry (input) trace: its colour at the legend, its line at lineAlpha.
    struct DryTrace
    {
        Colour colour { 0xff8fa0b5 };
        uint8 lineAlpha = 0xcc;
        float width = 1.3f;
        Colour fillTop { 0x32647896 }, fillBottom { 0x04111824 };
    };
    static const DryTrace dry;

    // The output (COLOR) trace: a line coloured along the frequency axis (stops from the plot's
    // left edge, 0, towards its right, 1; the last colour holds to the edge), a thin highlight on
    // it and a fill beneath in one colour fading down. The legend shows two of the line's stops.
    struct OutputTrace
    {
        std::array<std::pair<double, Colour>, 5> stops {{
            { 0.0, Colour (0xffff9100) }, { 0.28, Colour (0xffffab00) }, { 0.58, Colour (0xffff3d00) },
            { 0.78, Colour (0xfff50057) }, { 0.94, Colour (0xff00e5ff) } }};
        float width = 2.2f;
        Colour highlight { 0x73ffffff };
        float highlightWidth = 0.75f;
        Colour fill { 0xffff6d00 };
        uint8 fillTopAlpha = 0x28, fillBottomAlpha = 0x02;

        const Colour& legendDot() const noexcept { return stops[2].second; }
        const Colour& legendText() const noexcept { return stops[1].second; }
        juce::ColourGradient lineAcross (float left, float right) const
        {
            juce::ColourGradient g (stops.front().second, left, 0.0f, stops.back().second, right, 0.0f, false);
            for (size_t i = 1; i < stops.size(); ++i)
                g.addColour (stops[i].first, stops[i].second);
            return g;
        }
    };
    static const OutputTrace output;

    // The colour overlay's alpha at its top: drive x impact / 2, held to this range.
    static constexpr float overlayMinAlpha = 0.15f, overlayMaxAlpha = 0.45f;

    // The harmonic bars, in the theme's accent. Bands outside the limits are drawn at dimmed of
    // their strength; quiet colouration (impact) draws all of them fainter.
    struct Bars
    {
        float dimmed = 0.22f;
        float fillTopAlpha = 0.46f, fillBottomAlpha = 0.03f; // accent at the top, barBase at the foot
        float corner = 1.5f;
        float topAlpha = 0.8f, topWidth = 1.2f;
        float outlineAlpha = 0.28f, outlineWidth = 0.6f;
        Colour peak { 0xffffffff };
        float peakAlpha = 0.92f, peakWidth = 1.4f;
        float peakGlowAlpha = 0.45f, peakGlowWidth = 2.5f;
        float labelAlpha = 0.95f, labelFont = 7.5f;
        // The empty slot behind each bar (static): white at slotAlpha x strength of 255, outlined.
        float slotAlpha = 8.0f, slotOutlineAlpha = 12.0f;
        Colour slotOutline { 0xff384c66 };
    };
    static const Bars bars;

    // The plot's frame and grid (static).
    struct Grid
    {
        Colour shadow { 0x60000000 }, fillTop { 0xff0a0d13 }, fillBottom { 0xff05070a };
        Colour borderTop { 0xff333d4d }, borderBottom { 0xff0d1015 };
        float corner = 6.0f, borderWidth = 1.2f, shadowDrop = 1.5f;

        Colour unitText { 0xff70819c }; // "dBFS"
        float unitFont = 8.5f;
        Colour levelLine { 0x14485c7e }, levelTick { 0x35485c7e }, levelText { 0xff64748b };
        Colour zeroLine { 0x35ff5252 }, zeroTick { 0x80ff5252 }, zeroText { 0xffff5252 };
        float levelFont = 9.0f, tickWidth = 1.0f;

        float harmonicUnitFont = 9.0f, harmonicFont = 8.5f; // "+dB" and its scale, in the accent
        uint8 harmonicTickAlpha = 0xbf, harmonicLineAlpha = 0x1a, harmonicTextAlpha = 0xd9;

        Colour frequencyLine { 0x18485c7e }, frequencyText { 0xff576785 };
        float frequencyFont = 10.0f;
    };
    static const Grid grid;

    // The panel shown over the plot while the chart is off (static).
    struct DisabledPanel
    {
        Colour gridLine { 0x07485c7e }, shadow { 0x45000000 }, fillTop { 0xff121722 }, fillBottom { 0xff080b10 };
        Colour outline { 0xff253042 }, lampGlow { 0x2000e5ff }, lamp { 0xff485a73 };
        Colour title { 0xff90a2b8 }, text { 0xff576785 };
        float corner = 6.0f, outlineWidth = 1.0f, titleFont = 11.5f, textFont = 9.5f;
    };
    static const DisabledPanel disabledPanel;

    // The header over the chart (static): name, legend, band text, circuit title and impact badge.
    struct Header
    {
        Colour fillTop { 0xff141824 }, fillBottom { 0xff0a0d13 }, border { 0xff283344 };
        Colour name { 0xff00d2ff }, dimmed { 0xff576785 }, fullSpectrum { 0xff60738c };
        Colour badgeFill { 0xff0f151f }, badgeOff { 0xff384c66 }, badgeTextOff { 0xff70819c };
        uint8 legendOffAlpha = 0x59;
        uint8 badgeOnAlpha = 0xa6, badgeOnOffAlpha = 0x59, badgeTextAlpha = 0xff, badgeTextOffAlpha = 0x99;
        float corner = 4.0f, badgeCorner = 3.5f, outlineWidth = 1.0f;
        float nameFont = 9.5f, legendFont = 8.0f, bandFont = 10.0f, titleFont = 9.5f, badgeFont = 8.5f;
    };
    static const Header header;
};

inline const ChartStyle::DryTrace ChartStyle::dry {};
inline const ChartStyle::OutputTrace ChartStyle::output {};
inline const ChartStyle::Bars ChartStyle::bars {};
inline const ChartStyle::Grid ChartStyle::grid {};
inline const ChartStyle::DisabledPanel ChartStyle::disabledPanel {};
inline const ChartStyle::Header ChartStyle::header {};
