// Everything the editor window draws itself: background, frame, screws, title plate, panels,
// logo and the live metering station. Children (knobs, buttons, chart, curve) paint over this.
#include "editor/QuorvaneAudioProcessorEditor.h"

#include "editor/MeterLayout.h"
#include "editor/MeterStyle.h"
#include "editor/controls/AppFonts.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<float>;

constexpr auto centred = juce::Justification::centred;
constexpr auto leftTop = juce::Justification::left; // no vertical flag: the text sits at the top

// A vertical or diagonal two-colour gradient between two points.
juce::ColourGradient gradient (juce::uint32 from, float x1, float y1, juce::uint32 to, float x2, float y2)
{
    return juce::ColourGradient (juce::Colour (from), x1, y1, juce::Colour (to), x2, y2, false);
}

// The same gradient with stops in between, given as (position, colour) pairs.
juce::ColourGradient gradient (juce::uint32 from, float x1, float y1, juce::uint32 to, float x2, float y2,
                               std::initializer_list<std::pair<double, juce::uint32>> innerStops)
{
    auto result = gradient (from, x1, y1, to, x2, y2);
    for (const auto& [position, colour] : innerStops)
        result.addColour (position, juce::Colour (colour));
    return result;
}

// A one-pixel line; nothing at all when its length is zero or negative.
void line (juce::Graphics& g, int x, int y, int w, int h)
{
    if (w > 0 && h > 0)
        g.fillRect (x, y, w, h);
}

// Draws a live part lying within area with the clip cut down to that area, or nothing when no
// dirty rectangle reaches it. JUCE sizes a shape's edge table by the clip's bounding box and then
// cuts every hole of the clip out of it row by row, so a bar drawn while a few small rectangles
// far apart are dirty would cost as much as one the height of the window.
template <typename Draw>
void within (juce::Graphics& g, Rect area, Draw&& draw)
{
    const auto box = area.getSmallestIntegerContainer().expanded (2);
    if (! g.clipRegionIntersects (box))
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (box);
    draw();
}

void text (juce::Graphics& g, const juce::String& s, Rect area, juce::Justification justification)
{
    g.drawText (s, area, justification, true);
}

int truncated (float v) { return (int) v; }

float levelDb (float linear)
{
    return linear > 0.00001f ? 20.0f * std::log10 (linear) : -60.0f;
}

juce::String levelText (float db)
{
    if (db <= -49.5f)
        return "-inf";
    if (db >= 0.05f)
        return "+" + juce::String (db, 1) + " dB";
    if (std::abs (db) < 0.05f)
        return "0.0 dB";
    return juce::String (db, 1) + " dB";
}

using Style = MeterStyle;

// Heights of a level meter's bar (scale -50 to +6 dB) and of the gain-reduction bar (0 to 24 dB)
// for a meter body mh high; the gradient spans the whole meter, so a height always has the same
// colour however far the bar reaches.
float levelBarHeight (float db, float mh)
{
    const auto norm = db < -50.0f ? 0.0f : (juce::jmin (db, 6.0f) + 50.0f) / 56.0f;
    return norm * (mh - 4);
}

float grBarHeight (float gr, float mh)
{
    return juce::jlimit (0.0f, 1.0f, gr / 24.0f) * (mh - 4);
}
} // namespace

QuorvaneAudioProcessorEditor::MeterReading QuorvaneAudioProcessorEditor::readMeters() const
{
    const auto inDb = levelDb (inLevelDisplay);
    const auto outDb = levelDb (outLevelDisplay);
    const auto gr = grDisplay;
    const auto mh = meterLayout.meterHeight;
    const auto reducing = gr > 0.05f;
    const auto drawn = [] (float height) { return height > 1.0f ? height : 0.0f; };

    MeterReading m;
    m.inText = levelText (inDb);
    m.outText = levelText (outDb);
    m.grText = reducing ? "-" + juce::String (gr, 1) + " dB" : juce::String ("0.0 dB");
    m.inColour = Style::levelColour (inDb).getARGB();
    m.outColour = Style::levelColour (outDb).getARGB();
    m.inGlow = inDb >= -18.0f;
    m.outGlow = outDb >= -18.0f;
    m.reducing = reducing;
    m.inBar = drawn (levelBarHeight (inDb, mh));
    m.outBar = drawn (levelBarHeight (outDb, mh));
    m.grBar = drawn (grBarHeight (gr, mh));
    for (const auto t : MeterLayout::grScaleMarks)
        m.litGrLabels += gr >= (float) t ? 1 : 0;
    return m;
}

void QuorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! paintCachesEnabled)
    {
        paintLayers (g, allLayers);
        return;
    }

    // Everything but the style readout frame and the metering station's live values is static.
    // The chart copies its whole area from the control canvas, which holds this picture beneath
    // it, or (at scales where the canvas cannot hold it) most of its plot from opaque pixels of
    // its own: where it will, the picture is not copied there first. The window's top left is
    // the peer's, so its picture suits fractional scales too.
    bool pictured = false;
    {
        juce::Graphics::ScopedSaveState saved (g);
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (spectrumVisualizer.getCanvas() == &controlCanvas && controlCanvas.covers (spectrumVisualizer, scale))
            g.excludeClipRegion (spectrumVisualizer.getBounds());
        else if (const auto opaque = spectrumVisualizer.areaPaintedOpaque (scale); ! opaque.isEmpty())
            g.excludeClipRegion (opaque + spectrumVisualizer.getPosition());

        pictured = backgroundCache.draw (g, getLocalBounds(), true, { logoDrawable.get() },
                                         [this] (juce::Graphics& layer) { paintLayers (layer, staticLayer); }, true);
    }

    paintLayers (g, pictured ? liveLayer : allLayers);
}

// The window's own painting in its drawing order; the live parts are those that change with the
// meters or with SNAP/HYBRID. Nothing static is drawn over a live part, so the static layer can
// be painted once beneath them.
void QuorvaneAudioProcessorEditor::paintLayers (juce::Graphics& g, int layers)
{
    const bool fixed = (layers & staticLayer) != 0;
    const bool live = (layers & liveLayer) != 0;
    const auto H = (float) getHeight();

    if (fixed)
        paintChrome (g);

    // Dynamics panel.
    if (fixed)
    {
        drawBeveledPanel (g, Rect (20, 324, 515, H - 338), juce::Colour (0xff251238), juce::Colour (0xff12061d),
                          juce::Colour (0xff9d4edd), juce::Colour (0xff3b1259), 8, 1.4f);
        const Rect typeBox (30, 332, 495, 122);
        g.setColour (juce::Colour (0xff0f0518));
        g.fillRoundedRectangle (typeBox, 6);
        g.setColour (juce::Colour (0xff4c1d95));
        g.drawRoundedRectangle (typeBox, 6, 1.0f);
    }

    if (live)
    {
        within (g, Rect (39.5f, 425.5f, 476, 23), [&g, this] {
            // Gold frame while the style snaps to the three circuits, purple while it blends.
            const auto frame = juce::Colour (styleLockSwitch.getToggleState() ? 0xffffd700 : 0xffdf80ff);
            g.setColour (juce::Colour (0xff090310));
            g.fillRoundedRectangle (Rect (40, 426, 475, 22), 4);
            g.setColour (frame.withAlpha ((juce::uint8) 0x38));
            g.drawRoundedRectangle (Rect (39.5f, 425.5f, 476, 23), 4, 1.4f);
            g.setColour (frame.withAlpha ((juce::uint8) 0xd9));
            g.drawRoundedRectangle (Rect (40, 426, 475, 22), 4, 1.0f);
        });
    }

    if (fixed)
    {
        g.setFont (AppFonts::bold (11));
        g.setColour (juce::Colour (0xffc4b5fd));
        text (g, "DYNAMICS", Rect (38, 468, 80, 16), leftTop);
        text (g, "BALLISTICS & OUTPUT", Rect (38, 600, 240, 16), leftTop);

        g.setColour (juce::Colour (0xff3b1660));
        g.fillRect (Rect (30, 590, 495, 1));
        g.fillRect (Rect (292, 468, 1, 114));

        paintColourationAndMeteringPanels (g);
    }

    paintMeteringStation (g, layers);
}

// Background, window edge, screws, header band, title plate, header panels and logo.
void QuorvaneAudioProcessorEditor::paintChrome (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto Wi = getWidth();
    const auto Hi = getHeight();

    // Background, a faint sheen from the left and a glow under the header.
    g.setGradientFill (gradient (0xff20242b, 0, 0, 0xff0e1014, W, H, { { 0.35, 0xff181b21 }, { 0.75, 0xff121419 } }));
    g.fillRect (Rect (0, 0, W, H));

    // The final transparent stop ends the sheen at 0.45 W instead of tinting the rest of the window.
    g.setGradientFill (gradient (0x00000000, 0, 0, 0x1ec0d0e0, 0.45f * W, 0,
                                 { { 0.7, 0x0c90a8c0 }, { 1.0, 0x00000000 } }));
    g.fillRect (Rect (0, 0, W, H));

    g.setGradientFill (gradient (0x14a0b4cc, 0, 120, 0x00000000, 0.7f * W, 320));
    g.fillRect (Rect (0, 75, W, 280));

    // Bevelled window edge: lit from the top left, shaded at the bottom right.
    g.setColour (juce::Colour (0xff4b5563));
    line (g, 0, 0, Wi, 1);
    line (g, 0, 0, 1, Hi);
    g.setColour (juce::Colour (0xff374151));
    line (g, 1, 1, Wi - 2, 1);
    line (g, 1, 1, 1, Hi - 2);
    g.setColour (juce::Colour (0xff050608));
    line (g, 0, Hi - 1, Wi, 1);
    line (g, Wi - 1, 0, 1, Hi);
    g.setColour (juce::Colour (0xff0a0c10));
    line (g, 1, Hi - 2, Wi - 2, 1);
    line (g, Wi - 2, 1, 1, Hi - 2);
    g.setColour (juce::Colour (0xff1f242d));
    g.drawRect (Rect (4, 4, W - 8, H - 8), 1.0f);

    drawHardwareScrew (g, 11, 11, 5.5f);
    drawHardwareScrew (g, W - 11, 11, 5.5f);
    drawHardwareScrew (g, 11, H - 11, 5.5f);
    drawHardwareScrew (g, W - 11, H - 11, 5.5f);
    drawHardwareScrew (g, 11, 256, 5.0f);
    drawHardwareScrew (g, W - 11, 256, 5.0f);

    // Header band; a window lower than the band gets a band of its full height.
    const auto hh = juce::jmin (H, 75.0f);
    g.setGradientFill (gradient (0xff171a21, 0, 0, 0xff0d0f13, 0, hh));
    g.fillRect (Rect (0, 0, W, hh));
    g.setColour (juce::Colour (0xff374151));
    line (g, 0, truncated (hh - 1), Wi, 1);
    g.setColour (juce::Colour (0xff08090c));
    line (g, 0, truncated (hh), Wi, 1);

    // Title plate.
    {
        const Rect plate (18, 12, 222, 52);
        g.setColour (juce::Colour (0xa0000000));
        g.fillRoundedRectangle (Rect (18, 15, 222, 52), 5);
        g.setColour (juce::Colour (0x50000000));
        g.fillRoundedRectangle (Rect (18, 17, 222, 52), 6);

        g.setGradientFill (gradient (0xff343a46, 18, 12, 0xff15181f, 18, 64,
                                     { { 0.15, 0xff2b313c }, { 0.5, 0xff20252e }, { 0.85, 0xff191d24 } }));
        g.fillRoundedRectangle (plate, 4);
        g.setGradientFill (gradient (0x1bffffff, 18, 12, 0x00ffffff, 18, 30));
        g.fillRoundedRectangle (plate, 4);
        g.setGradientFill (gradient (0xff7e8d9f, 18, 12, 0xff0a0c10, 240, 64));
        g.drawRoundedRectangle (plate, 4, 1.4f);
        g.setColour (juce::Colour (0xff0e1116));
        g.drawRoundedRectangle (Rect (20.5f, 14.5f, 217, 47), 3, 0.8f);

        drawHardwareScrew (g, 24, 18, 2.8f);
        drawHardwareScrew (g, 234, 18, 2.8f);
        drawHardwareScrew (g, 24, 58, 2.8f);
        drawHardwareScrew (g, 234, 58, 2.8f);

        g.setFont (AppFonts::bold (19));
        g.setColour (juce::Colour (0xff050608));
        text (g, "QUORVANE", Rect (18, 19, 222, 22), centred);
        g.setGradientFill (gradient (0xffffffff, 129, 18, 0xffc5d0dc, 129, 40));
        text (g, "QUORVANE", Rect (18, 18, 222, 22), centred);

        g.setFont (AppFonts::bold (9.5f));
        g.setColour (juce::Colour (0xff06070a));
        text (g, "HYBRID COMPRESSOR", Rect (18, 42, 222, 16), centred);
        g.setColour (juce::Colour (0xffd8b4fe));
        text (g, "HYBRID COMPRESSOR", Rect (18, 41, 222, 16), centred);
    }

    // Header row panels.
    drawBeveledPanel (g, Rect (250, 12, 440, 52), juce::Colour (0xff161921), juce::Colour (0xff0c0e12),
                      juce::Colour (0xff323a46), juce::Colour (0xff060709), 5, 1.0f);
    g.setFont (AppFonts::bold (9.5f));
    g.setColour (juce::Colour (0xd900d2ff));
    text (g, "PRESET / CONFIGURATION", Rect (260, 14, 250, 12), leftTop);

    drawBeveledPanel (g, Rect (700, 12, 136, 52), juce::Colour (0xff241038), juce::Colour (0xff12061d),
                      juce::Colour (0xffc084fc), juce::Colour (0xff3b1259), 5, 1.2f);
    g.setFont (AppFonts::bold (9.5f));
    g.setColour (juce::Colour (0xffc084fc));
    text (g, "PLUGIN", Rect (710, 14, 100, 12), leftTop);

    // Maker's logo, scaled to fit its box with its proportions kept.
    {
        const Rect box (954, 10, 88, 17);
        if (logoDrawable != nullptr)
        {
            const auto bounds = logoDrawable->getDrawableBounds().transformedBy (logoDrawable->getTransform());
            auto transform = juce::AffineTransform();
            if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
            {
                const auto s = juce::jmin (box.getWidth() / bounds.getWidth(), box.getHeight() / bounds.getHeight());
                transform = juce::AffineTransform::scale (s).translated (
                    box.getX() + (box.getWidth() - bounds.getWidth() * s) / 2 - bounds.getX() * s,
                    box.getY() + (box.getHeight() - bounds.getHeight() * s) / 2 - bounds.getY() * s);
            }
            // Drawn at an opacity, the logo goes through a transparency layer as large as the
            // clip: limited to its box, that layer stays small.
            juce::Graphics::ScopedSaveState logoOnly (g);
            g.reduceClipRegion (box.expanded (2.0f).getSmallestIntegerContainer());
            logoDrawable->draw (g, 0.95f, transform);
        }
        else
        {
            g.setFont (AppFonts::bold (11));
            g.setColour (juce::Colour (0xd9ffffff));
            text (g, "PELRIDGE", box, centred);
        }
    }

}

void QuorvaneAudioProcessorEditor::paintColourationAndMeteringPanels (juce::Graphics& g)
{
    const auto H = (float) getHeight();

    // Colouration panel; its title is a label.
    drawBeveledPanel (g, Rect (550, 324, 240, H - 338), juce::Colour (0xff241a08), juce::Colour (0xff140f03),
                      juce::Colour (0xffffd700), juce::Colour (0xff6b4f00), 8, 1.5f);
    {
        const Rect innerBox (560, 332, 220, 122);
        g.setColour (juce::Colour (0xff161104));
        g.fillRoundedRectangle (innerBox, 6);
        g.setColour (juce::Colour (0xffb8860b));
        g.drawRoundedRectangle (innerBox, 6, 1.0f);

        g.setColour (juce::Colour (0xff0d0903));
        g.fillRoundedRectangle (Rect (568, 408, 204, 24), 4);
        g.setColour (juce::Colour (0x38ffd700));
        g.drawRoundedRectangle (Rect (567.5f, 407.5f, 205, 25), 4, 1.4f);
        g.setColour (juce::Colour (0xd9ffd700));
        g.drawRoundedRectangle (Rect (568, 408, 204, 24), 4, 1.0f);

        g.setColour (juce::Colour (0xff4d3a10));
        g.fillRect (Rect (564, 590, 212, 1));
    }

    // Metering panel: the same rectangle as meterArea, which the timer repaints every tick.
    drawBeveledPanel (g, meterLayout.panel, Style::panelTop, Style::panelBottom, Style::accent, Style::panelBorderEnd,
                      Style::panelCorner, Style::panelBorder);
    g.setFont (AppFonts::bold (Style::titleFont));
    g.setColour (Style::accent);
    text (g, "METERING STATION", meterLayout.title, centred);
}

// Metering station, drawn last: readouts, level meters and the gain-reduction bar. The live parts
// are the values, the bars, the marks over the level bars and the scale labels that light up.
void QuorvaneAudioProcessorEditor::paintMeteringStation (juce::Graphics& g, int layers)
{
    const bool fixed = (layers & staticLayer) != 0;
    const bool live = (layers & liveLayer) != 0;
    const auto& layout = meterLayout;

    const auto inDb = levelDb (inLevelDisplay);
    const auto outDb = levelDb (outLevelDisplay);
    const auto gr = grDisplay;
    const auto reading = readMeters();

    const auto drawReadoutTile = [&g, fixed, live] (Rect tile, const juce::String& label, const juce::String& value,
                                                    juce::Colour colour, bool glow)
    {
        const auto x = tile.getX(), y = tile.getY();
        if (fixed)
        {
            g.setGradientFill (gradient (Style::tileTop.getARGB(), x, y, Style::tileBottom.getARGB(), x, tile.getBottom()));
            g.fillRoundedRectangle (tile, Style::tileCorner);
            g.setColour (Style::edge.withAlpha (Style::tileEdgeAlpha));
            g.drawRoundedRectangle (tile, Style::tileCorner, Style::tileOutline);
            g.setGradientFill (gradient (Style::tileSheen.getARGB(), x, y, 0x00000000, x, y + Style::tileSheenHeight));
            g.fillRoundedRectangle (tile.reduced (1), Style::tileCorner - 1);

            g.setColour (label == "GR" ? Style::gold : Style::accent);
            g.setFont (AppFonts::bold (Style::labelFont));
            text (g, label, MeterLayout::tileLabel (tile), centred);
        }

        if (! live)
            return;

        const auto valueArea = MeterLayout::tileValue (tile);
        g.setFont (AppFonts::bold (Style::valueFont));
        if (glow)
        {
            g.setColour (colour.withAlpha (Style::valueGlowAlpha));
            text (g, value, valueArea, centred);
        }
        g.setColour (colour);
        text (g, value, valueArea, centred);
    };

    // Readout strip with the IN, GR and OUT tiles.
    if (fixed)
    {
        g.setColour (Style::stripShadow);
        g.fillRoundedRectangle (layout.strip.translated (0, Style::stripShadowDrop), Style::stripCorner);
        g.setGradientFill (gradient (Style::stripTop.getARGB(), layout.strip.getX(), layout.strip.getY(),
                                     Style::stripBottom.getARGB(), layout.strip.getX(), layout.strip.getBottom()));
        g.fillRoundedRectangle (layout.strip, Style::stripCorner);
        g.setColour (Style::edge.withAlpha (Style::stripEdgeAlpha));
        g.drawRoundedRectangle (layout.strip, Style::stripCorner, Style::stripOutline);
    }

    drawReadoutTile (layout.inTile, "IN", reading.inText, juce::Colour (reading.inColour), reading.inGlow);
    drawReadoutTile (layout.grTile, "GR", reading.grText, reading.reducing ? Style::gold : Style::idle, reading.reducing);
    drawReadoutTile (layout.outTile, "OUT", reading.outText, juce::Colour (reading.outColour), reading.outGlow);

    drawLevelMeter (g, layout.inMeter, inDb, "IN", layers);

    // Gain-reduction bar: hangs from the top, gold at 0 dB to red at its lower end.
    {
        const auto body = layout.grMeter;
        if (fixed)
        {
            g.setColour (Style::body);
            g.fillRoundedRectangle (body, Style::bodyCorner);
            g.setColour (Style::edge.withAlpha (Style::bodyEdgeAlpha));
            g.drawRoundedRectangle (body, Style::bodyCorner, MeterLayout::strokeWidth);
        }

        const auto fh = grBarHeight (gr, body.getHeight());
        if (live && fh > 1.0f)
        {
            const auto bar = layout.grBar (fh);
            within (g, bar, [&g, bar] {
                g.setGradientFill (Style::grBar (bar.getX(), bar.getY(), bar.getBottom()));
                g.fillRoundedRectangle (bar, Style::barCorner);
            });
        }

        g.setFont (AppFonts::regular (Style::scaleFont));
        for (const int t : MeterLayout::grScaleMarks)
        {
            const auto row = (float) truncated (layout.grMarkY (t));
            if (fixed)
            {
                g.setColour (Style::tickLeft);
                g.fillRect (Rect (body.getX() - MeterLayout::tickLength, row, MeterLayout::tickLength, 1));
                g.setColour (Style::edge);
                g.fillRect (Rect (body.getRight(), row, MeterLayout::tickLength, 1));
            }

            // The labels light up as the reduction reaches them.
            if (live)
            {
                g.setColour (gr >= (float) t ? Style::gold : Style::scaleLabel);
                text (g, t == 0 ? juce::String ("0") : "-" + juce::String (t), layout.grLabel (t), leftTop);
            }
        }

        if (fixed)
        {
            g.setFont (AppFonts::bold (Style::captionFont));
            g.setColour (Style::accent);
            text (g, "GR", MeterLayout::caption (body), centred);
        }
    }

    drawLevelMeter (g, layout.outMeter, outDb, "OUT", layers);
}

void QuorvaneAudioProcessorEditor::drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> r, float levelDb,
                                                   const juce::String& label, int layers)
{
    const bool fixed = (layers & staticLayer) != 0;
    const bool live = (layers & liveLayer) != 0;
    constexpr auto inset = MeterLayout::bodyInset;

    if (fixed)
    {
        g.setColour (Style::body);
        g.fillRoundedRectangle (r, Style::bodyCorner);
        g.setColour (Style::edge.withAlpha (Style::bodyEdgeAlpha));
        g.drawRoundedRectangle (r, Style::bodyCorner, MeterLayout::strokeWidth);
    }

    const auto ih = MeterLayout::barRoom (r);
    const auto fh = levelBarHeight (levelDb, r.getHeight());
    const Rect bar (r.getX() + inset, r.getBottom() - inset - fh, r.getWidth() - 2 * inset, fh);
    if (live && fh > 1.0f)
        within (g, bar, [&g, &r, &bar] {
            g.setGradientFill (Style::levelBar (bar.getX(), r.getY(), r.getBottom()));
            g.fillRoundedRectangle (bar, Style::barCorner);
        });

    const auto bottom = r.getBottom() - inset;
    const auto mark = [&g, &r] (float row, float reach, juce::Colour colour)
    {
        const auto left = r.getX() - reach, right = r.getRight() + reach;
        if (right > left)
        {
            g.setColour (colour);
            g.fillRect (Rect (left, (float) truncated (row), right - left, 1));
        }
    };

    // The marks lie over the bar, so they belong to the live layer although they never move.
    if (live)
    {
        mark (bottom - ih * 50.0f / 56.0f, Style::zeroMarkReach, Style::zeroMark);
        mark (bottom - ih * 38.0f / 56.0f, Style::minus12MarkReach, Style::edge.withAlpha (Style::minus12MarkAlpha));
    }

    if (fixed)
    {
        g.setFont (AppFonts::bold (Style::captionFont));
        g.setColour (Style::accent);
        text (g, label, MeterLayout::caption (r), centred);
    }
}

void QuorvaneAudioProcessorEditor::drawBeveledPanel (juce::Graphics& g, juce::Rectangle<float> r,
                                                     juce::Colour fillTop, juce::Colour fillBottom,
                                                     juce::Colour borderStart, juce::Colour borderEnd,
                                                     float cornerSize, float borderWidth)
{
    g.setColour (juce::Colour (0x80000000));
    g.fillRoundedRectangle (r.translated (0, 2.5f), cornerSize);

    g.setGradientFill (juce::ColourGradient (fillTop, r.getX(), r.getY(), fillBottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, cornerSize);

    g.setGradientFill (juce::ColourGradient (borderStart, r.getX(), r.getY(), borderEnd, r.getRight(), r.getBottom(), false));
    g.drawRoundedRectangle (r, cornerSize, borderWidth);

    const Rect inner (r.getX() + borderWidth, r.getY() + borderWidth,
                      juce::jmax (r.getWidth() - 2 * borderWidth, 0.0f), juce::jmax (r.getHeight() - 2 * borderWidth, 0.0f));
    juce::Path highlight;
    highlight.addRoundedRectangle (inner, cornerSize - 1);
    g.setColour (borderStart.withAlpha ((juce::uint8) 0x38));
    g.strokePath (highlight, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void QuorvaneAudioProcessorEditor::drawHardwareScrew (juce::Graphics& g, float cx, float cy, float r)
{
    g.setColour (juce::Colour (0x90000000));
    g.fillEllipse (cx - r - 0.5f, cy - r + 1, 2 * r + 1, 2 * r + 1);

    // Lit from the top left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6b7891), cx - r, cy - r,
                                             juce::Colour (0xff12161f), cx + r, cy + r, true));
    g.fillEllipse (cx - r, cy - r, 2 * r, 2 * r);

    const auto r2 = 0.78f * r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff546278), cx - 0.5f * r2, cy - 0.5f * r2,
                                             juce::Colour (0xff1e2531), cx + 0.5f * r2, cy + 0.5f * r2, true));
    g.fillEllipse (cx - r2, cy - r2, 2 * r2, 2 * r2);
    g.setColour (juce::Colour (0x60ffffff));
    g.drawEllipse (cx - r2, cy - r2, 2 * r2, 2 * r2, 0.8f);

    const auto r3 = 0.48f * r2;
    juce::Path socket;
    for (int k = 0; k < 6; ++k)
    {
        const auto angle = 0.2f + (float) k * juce::MathConstants<float>::pi / 3.0f;
        const juce::Point<float> corner (cx + r3 * std::cos (angle), cy + r3 * std::sin (angle));
        if (k == 0)
            socket.startNewSubPath (corner);
        else
            socket.lineTo (corner);
    }
    socket.closeSubPath();
    g.setColour (juce::Colour (0xff0a0d13));
    g.fillPath (socket);
    g.setColour (juce::Colour (0x40ffffff));
    g.strokePath (socket, juce::PathStrokeType (0.75f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
