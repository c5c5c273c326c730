// The span drawing against the framework's own drawing: its blends, and every shape and fill
// SpanGraphics is given, drawn as spans or handed to the framework.
#include <gtest/gtest.h>

#include "editor/controls/chart/PlotSpans.h"
#include "editor/controls/chart/SpanGraphics.h"
#include "PixelDifference.h"

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
// An ARGB picture of opaque noise: every byte value turns up, so a blend that drops a carry, swaps
// bytes or saturates too early shows.
juce::Image noisyPicture (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random (42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}
} // namespace

// A whole-pixel rectangle covers its pixels whole, so each must show the framework's blend of the
// colour over it, within a level per channel (a dropped carry, swapped bytes or an early
// saturation move a pixel by far more): for rows of every length up to past two blocks of four
// (the vector loop and its tail), and colours from nearly clear to opaque, including bright ones
// that saturate, over pixels of every byte value.
TEST (PlotSpansRect, WholePixelRectangleBlendsWithinALevelOfTheFramework)
{
    const juce::uint32 colours[] { 0x01ffffffu, 0x32647896u, 0x80ff6d00u, 0xccfffffeu, 0xfe00e5ffu, 0xff123456u };

    for (const auto colour : colours)
        for (int width = 1; width <= 11; ++width)
        {
            auto image = noisyPicture (16, 3);
            const auto before = image.createCopy();
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                PlotSpans spans (pixels);
                spans.fillRect ({ 2.0f, 1.0f, (float) width, 1.0f },
                                PlotSpans::Paint (juce::FillType (juce::Colour (colour)), {}, 16, 3));
            }

            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    auto expected = before.getPixelAt (x, y).getPixelARGB();
                    if (y == 1 && x >= 2 && x < 2 + width)
                        expected.blend (juce::Colour (colour).getPixelARGB());
                    const auto got = image.getPixelAt (x, y).getPixelARGB();
                    for (const auto [a, b] : { std::pair { got.getAlpha(), expected.getAlpha() }, { got.getRed(), expected.getRed() },
                                               { got.getGreen(), expected.getGreen() }, { got.getBlue(), expected.getBlue() } })
                        ASSERT_LE (std::abs ((int) a - (int) b), 1)
                            << "colour " << juce::String::toHexString ((juce::int64) colour) << ", width " << width << ", at " << x << ", " << y;
                }
        }
}

// Four pixels down a column blended at once give the bits of blending each on its own, over every
// kind of share (none, a sliver, just short of a level, the steps around one, whole, a rounding
// past whole), colours from nearly clear to opaque and part see-through pixels beneath, all
// premultiplied as the framework keeps them.
TEST (PlotSpansRect, FourPixelsDownAColumnBlendAsEachOnItsOwn)
{
    const float shares[] { 0.0f, 0.0001f, 0.003f, 1.0f / 256.0f, 63.9995f / 256.0f, 0.25f, 0.5f, 0.7499f, 254.5f / 256.0f,
                           255.0f / 256.0f, 0.9999f, 1.0f, 1.0000001f };
    const juce::uint32 colours[] { 0x01010101u, 0x32141820u, 0x80804000u, 0xccccccccu, 0xfe00e5feu, 0xff123456u, 0xffffffffu };
    juce::Random random (11);

    for (const auto colour : colours)
        for (size_t first = 0; first < std::size (shares); ++first)
        {
            // The column blended over is part see-through (premultiplied noise), as a picture's
            // edges are; its neighbours must not move.
            auto image = noisyPicture (3, 4);
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                for (int y = 0; y < 4; ++y)
                {
                    const auto alpha = (juce::uint8) random.nextInt (256);
                    const auto part = [&] { return (juce::uint8) random.nextInt (alpha + 1); };
                    *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (1, y)) = juce::PixelARGB (alpha, part(), part(), part());
                }
            }
            const auto before = image.createCopy();

            juce::PixelARGB four[4];
            float fourShares[4];
            for (int i = 0; i < 4; ++i)
            {
                // Each pixel its own share, and its own colour: the colour's opacity scaled down.
                fourShares[i] = shares[(first + (size_t) i * 5) % std::size (shares)];
                four[i] = juce::PixelARGB ((juce::uint8) (colour >> 24), (juce::uint8) (colour >> 16), (juce::uint8) (colour >> 8), (juce::uint8) colour);
                if (i % 2 == 1)
                    four[i].multiplyAlpha (random.nextInt (256));
            }

            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                PlotSpans::blendFourCovered (pixels.getPixelPointer (1, 0), pixels.lineStride, four, fourShares);
            }

            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 3; ++x)
                {
                    const juce::Image::BitmapData was (before, juce::Image::BitmapData::readOnly);
                    const juce::Image::BitmapData now (image, juce::Image::BitmapData::readOnly);
                    auto expected = *reinterpret_cast<const juce::PixelARGB*> (was.getPixelPointer (x, y));
                    if (x == 1)
                        SpanPaint::blendCovered (&expected, four[y], fourShares[y]);
                    ASSERT_EQ (reinterpret_cast<const juce::PixelARGB*> (now.getPixelPointer (x, y))->getNativeARGB(), expected.getNativeARGB())
                        << "colour " << juce::String::toHexString ((juce::int64) colour) << ", share " << fourShares[y] << ", at " << x << ", " << y;
                }
        }
}

// A rectangle's rows covered whole are blended together, their edge columns down the rows: each
// row must come out as the same rectangle cut to that row alone gives it, for edges part-way into
// a pixel, spans within one pixel and many, tops and bottoms whole and part-way, a solid colour
// and a gradient down the rows.
TEST (PlotSpansRect, TallRectangleGivesThePixelsOfItsRowsDrawnOneByOne)
{
    const juce::Rectangle<float> areas[] { { 2.3f, 1.0f, 0.4f, 20.0f }, { 1.6f, 0.5f, 1.8f, 21.25f },
                                           { 3.0f, 2.75f, 5.0f, 9.0f }, { 0.2f, 0.0f, 13.9f, 24.0f },
                                           { 4.5f, 3.0f, 7.25f, 1.5f } };
    juce::ColourGradient gradient (juce::Colour (0x9000e5ffu), 0.0f, 0.0f, juce::Colour (0x20ff7043u), 0.0f, 24.0f, false);
    const juce::FillType fills[] { juce::FillType (juce::Colour (0x6504070du)), juce::FillType (gradient) };

    for (const auto& fill : fills)
        for (const auto& area : areas)
        {
            auto whole = noisyPicture (16, 24);
            auto byRows = whole.createCopy();
            const PlotSpans::Paint paint (fill, {}, 16, 24);
            {
                const juce::Image::BitmapData pixels (whole, juce::Image::BitmapData::readWrite);
                PlotSpans (pixels).fillRect (area, paint);
            }
            {
                const juce::Image::BitmapData pixels (byRows, juce::Image::BitmapData::readWrite);
                PlotSpans spans (pixels);
                for (auto y = area.getY(); y < area.getBottom();)
                {
                    const auto next = juce::jmin (area.getBottom(), std::floor (y) + 1.0f);
                    spans.fillRect (area.withY (y).withBottom (next), paint);
                    y = next;
                }
            }

            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ (whole.getPixelAt (x, y).getPixelARGB().getNativeARGB(), byRows.getPixelAt (x, y).getPixelARGB().getNativeARGB())
                        << area.toString() << (fill.isGradient() ? ", gradient" : ", colour") << ", at " << x << ", " << y;
        }
}

// --- SpanGraphics: every shape with every fill, against the framework's drawing of it ----------

namespace
{
struct Shape
{
    const char* what;
    bool spans; // drawn as spans where the fill allows; otherwise always the framework's
    std::function<void (SpanGraphics&)> onSpans;
    std::function<void (juce::Graphics&)> onFramework;
};

// The same call on either kind of graphics.
template <typename Draw>
Shape both (const char* what, bool spans, Draw draw)
{
    return { what, spans, [draw] (SpanGraphics& g) { draw (g); }, [draw] (juce::Graphics& g) { draw (g); } };
}

struct Fill
{
    const char* what;
    bool spans;
    std::function<void (SpanGraphics&)> onSpans;
    std::function<void (juce::Graphics&)> onFramework;
};

template <typename Set>
Fill fillWith (const char* what, bool spans, Set set)
{
    return { what, spans, [set] (SpanGraphics& g) { set (g); }, [set] (juce::Graphics& g) { set (g); } };
}

// A trace from left to right across the plot, in the chart's coordinates, rising and falling by
// up to two pixels a pixel, as a spectrum of noise does.
std::vector<juce::Point<float>> zigzag()
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i <= 50; ++i)
        points.push_back ({ 8.0f + 1.7f * (float) i, 40.0f + 12.0f * std::sin (0.3f * (float) i) });
    return points;
}

juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    path.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
    return path;
}

SpanGraphics::Trace traceOf (SpanGraphics& g, const std::vector<juce::Point<float>>& points)
{
    SpanGraphics::Trace trace;
    for (auto p : points)
        trace.points.push_back (g.toPixels (p));
    return trace;
}
} // namespace

// The spans sample a shape's edges differently from the framework (quarter-pixel columns against
// its sub-rows), so edge pixels move by a few levels and a trace's joins by more; whatever the
// spans do not draw the framework draws on the same picture, which gives its own pixels. Bound,
// as for the chart's live layer: no channel of any pixel differs by more than 128 levels, at most
// 0.5 % of the plot's pixels by more than 32 and at most 2 % by more than 2. Each call goes where
// it should: to the spans for a shape and fill they draw, to the framework for every other.
// (Measured: at most 82 levels, 1.5 % of pixels by more than 2 and 0.13 % by more than 32.)
TEST (SpanGraphics, EveryShapeAndFillDrawsWithinTheStatedBoundOfTheFrameworks)
{
    const auto bottom = 84.0f; // the plot's bottom in the chart's coordinates at scale 1 (see below)
    const Shape shapes[] {
        both ("a rectangle", true, [] (auto& g) { g.fillRect (juce::Rectangle<float> (12.3f, 10.5f, 40.4f, 30.25f)); }),
        both ("a level line", true, [] (auto& g) { g.drawLine (10.0f, 20.5f, 90.0f, 20.5f, 1.0f); }),
        both ("an upright line", true, [] (auto& g) { g.drawLine (33.5f, 5.0f, 33.5f, 70.0f, 2.0f); }),
        both ("a line at an angle", false, [] (auto& g) { g.drawLine (10.0f, 10.0f, 90.0f, 60.0f, 1.5f); }),
        both ("a rounded rectangle", true, [] (auto& g) { g.fillRoundedRectangle (juce::Rectangle<float> (20.0f, 12.0f, 50.0f, 40.0f), 4.0f); }),
        both ("a rounded outline", true, [] (auto& g) { g.drawRoundedRectangle (juce::Rectangle<float> (20.5f, 12.5f, 50.0f, 40.0f), 3.0f, 1.0f); }),
        both ("an ellipse", false, [] (auto& g) { g.fillEllipse (juce::Rectangle<float> (15.0f, 15.0f, 60.0f, 40.0f)); }),
        both ("an ellipse's outline", false, [] (auto& g) { g.drawEllipse (juce::Rectangle<float> (15.0f, 15.0f, 60.0f, 40.0f), 2.0f); }),
        both ("a path", false, [] (auto& g) { juce::Path p; p.addTriangle (10.0f, 70.0f, 50.0f, 8.0f, 95.0f, 60.0f); g.fillPath (p); }),
        both ("a path's stroke", false, [] (auto& g) { g.strokePath (pathThrough (zigzag()), juce::PathStrokeType (2.0f)); }),
        both ("text", false, [] (auto& g) { g.drawText ("-12 dB", juce::Rectangle<float> (10.0f, 10.0f, 60.0f, 14.0f), juce::Justification::left); }),
        { "the area below a trace", true,
          [] (SpanGraphics& g) { g.fillBelowTrace (traceOf (g, zigzag()), 100.0f); },
          [bottom] (juce::Graphics& g) {
              auto p = pathThrough (zigzag());
              p.lineTo (100.0f, bottom);
              p.lineTo (8.0f, bottom);
              p.closeSubPath();
              g.fillPath (p);
          } },
        { "a trace's stroke", true,
          [] (SpanGraphics& g) { g.strokeTrace (traceOf (g, zigzag()), 1.5f); },
          [] (juce::Graphics& g) { g.strokePath (pathThrough (zigzag()), juce::PathStrokeType (1.5f, juce::PathStrokeType::curved)); } },
        { "a run between a chain and its chord", true,
          [] (SpanGraphics& g) { const auto z = zigzag(); g.fillUnderChord ({ z.begin() + 3, z.begin() + 20 }, { z[3].x, 70.0f }); },
          [] (juce::Graphics& g) {
              const auto z = zigzag();
              auto p = pathThrough ({ z.begin() + 3, z.begin() + 20 });
              p.lineTo (z[3].x, 70.0f);
              p.closeSubPath();
              g.fillPath (p);
          } },
    };

    const Fill fills[] {
        fillWith ("an opaque colour", true, [] (auto& g) { g.setColour (juce::Colour (0xff00e5ffu)); }),
        fillWith ("a translucent colour", true, [] (auto& g) { g.setColour (juce::Colour (0x80ff6d00u)); }),
        fillWith ("a colour at an opacity", true, [] (auto& g) { g.setColour (juce::Colour (0xff00e5ffu)); g.setOpacity (0.4f); }),
        fillWith ("a gradient down", true, [] (auto& g) {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xd000e5ffu), 0.0f, 5.0f, juce::Colour (0x30ff7043u), 0.0f, 80.0f, false)); }),
        fillWith ("a gradient across", true, [] (auto& g) {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff123456u), 5.0f, 0.0f, juce::Colour (0x40ffab00u), 95.0f, 0.0f, false)); }),
        fillWith ("a diagonal gradient", false, [] (auto& g) {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff00e5ffu), 5.0f, 5.0f, juce::Colour (0x20ff3d00u), 95.0f, 80.0f, false)); }),
        fillWith ("a radial gradient", false, [] (auto& g) {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd54fu), 50.0f, 40.0f, juce::Colour (0x10ff6f00u), 90.0f, 40.0f, true)); }),
        fillWith ("a gradient at an opacity", false, [] (auto& g) {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xd000e5ffu), 0.0f, 5.0f, juce::Colour (0x30ff7043u), 0.0f, 80.0f, false));
            g.setOpacity (0.5f); }),
    };

    TraceStroke strokes;
    int worstOfAll = 0;
    double mostBeyond2 = 0.0, mostBeyond32 = 0.0;
    for (const auto scale : { 1.0f, 1.5f })
        for (const auto& shape : shapes)
            for (const auto& fill : fills)
            {
                // The plot at (6, 4) in the chart, 100 x 80, over an opaque ground, with the chart
                // 3 px into its window.
                const auto toDevice = juce::AffineTransform::translation (3.0f, 0.0f).scaled (scale);
                const auto area = juce::Rectangle<float> (6.0f, 4.0f, 100.0f, 80.0f).transformedBy (toDevice).toNearestInt();
                juce::Image framework (juce::Image::ARGB, area.getRight() + 4, area.getBottom() + 4, true);
                framework.clear (framework.getBounds(), juce::Colour (0xff0d1117u));
                auto spans = framework.createCopy();

                {
                    juce::Graphics g (framework);
                    g.reduceClipRegion (area);
                    g.addTransform (toDevice);
                    g.setFont (juce::Font (11.0f));
                    fill.onFramework (g);
                    shape.onFramework (g);
                }
                int handedOver = 0;
                {
                    SpanGraphics g (spans, area, toDevice, scale, strokes);
                    g.setFont (juce::Font (11.0f));
                    fill.onSpans (g);
                    shape.onSpans (g);
                    handedOver = g.framework();
                }

                const auto what = juce::String (shape.what) + " with " + fill.what + " at scale " + juce::String (scale);
                EXPECT_EQ (handedOver == 0, shape.spans && fill.spans) << what;

                const auto d = PixelDifference::between (framework, spans, (double) (area.getWidth() * area.getHeight()));
                EXPECT_LE (d.worst, 128) << what;
                EXPECT_LE (d.beyond32, 0.005) << what;
                EXPECT_LE (d.beyond2, 0.02) << what;
                worstOfAll = juce::jmax (worstOfAll, d.worst);
                mostBeyond2 = juce::jmax (mostBeyond2, d.beyond2);
                mostBeyond32 = juce::jmax (mostBeyond32, d.beyond32);
            }
    std::cout << "largest difference " << worstOfAll << " levels; at most " << 100.0 * mostBeyond2 << " % of pixels by more than 2, "
              << 100.0 * mostBeyond32 << " % by more than 32\n";
}
