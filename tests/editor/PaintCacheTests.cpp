// The painting caches change the cost of a paint, never its pixels: the window painted through its
// caches matches the window painted afresh within one level per channel, in every state the caches
// depend on and right after each change that makes a cache stale.
#include <gtest/gtest.h>

#include "HeadlessDisplay.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "helpers/ProcessorFixture.h"
#include "processor/QuorvaneAudioProcessor.h"
#include "processor/SpectrumFifo.h"

#include <cmath>
#include <functional>

namespace
{
using Proc = QuorvaneAudioProcessor;

struct Difference
{
    int largest = 0;      // levels, any channel including alpha
    int pixels = 0;       // pixels that differ by more than one level
    juce::Point<int> at;  // the first of them
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            const auto most = juce::jmax (std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                          std::abs (ca.getBlue() - cb.getBlue()), std::abs (ca.getAlpha() - cb.getAlpha()));
            if (most > 1 && d.pixels++ == 0)
                d.at = { x, y };
            d.largest = juce::jmax (d.largest, most);
        }
    return d;
}

// A window with audio running through it: meters, spectra, bars and band markers all live.
struct CachedWindow : ::testing::Test
{
    CachedWindow()
    {
        ensureHeadlessDisplay();
        set (Proc::ID_THRESHOLD, -28.0f);
        set (Proc::ID_AUTO_GAIN, 1.0f);
        set (Proc::ID_COLOR_DRIVE, 60.0f);
        processor.prepareToPlay (rate, blockSize);
        runAudio (120);
    }

    void set (const juce::String& id, float value) { ProcessorFixture::setParameter (processor, id, value); }

    // A drum-like signal loud enough to compress, with some top end; a timer tick every other block.
    void runAudio (int blocks)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                const auto t = (double) (n % 12000) / rate;
                const auto s = (float) std::exp (-t * 18.0) * (0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * (double) n / rate)
                                                               + 0.3f * (random.nextFloat() * 2.0f - 1.0f))
                               + 0.05f * (float) std::sin (juce::MathConstants<double>::twoPi * 2500.0 * (double) n / rate);
                block.setSample (0, i, s);
                block.setSample (1, i, s);
            }
            processor.processBlock (block, midi);
            if (b % 2 == 1)
                editor.timerCallback();
        }
    }

    juce::Image render (float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                           juce::roundToInt ((float) editor.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
        return image;
    }

    // The window through caches left from the previous state, against the window painted afresh;
    // the caches are then warmed in this state for the next comparison.
    Difference cachedAgainstFresh (float scale = 1.0f)
    {
        const auto cached = render (scale);
        editor.setPaintCachesEnabled (false);
        const auto fresh = render (scale);
        editor.setPaintCachesEnabled (true);
        render (scale);
        return compare (cached, fresh);
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    QuorvaneAudioProcessor processor;
    QuorvaneAudioProcessorEditor editor { processor };
    juce::Random random { 7 };
    long long n = 0;
};

// One state of the window, reached from the one before it.
struct WindowState
{
    const char* name;
    std::function<void (CachedWindow&)> apply;
};

// Applied in this order to one window, so every step also makes some cache stale.
const WindowState windowStates[] = {
    { "FET theme, HYBRID, full spectrum", [] (CachedWindow&) {} },
    { "OPTO theme", [] (CachedWindow& w) { w.set (Proc::ID_STYLE, 1.0f); w.runAudio (8); } },
    { "TUBE theme", [] (CachedWindow& w) { w.set (Proc::ID_STYLE, 2.0f); w.runAudio (8); } },
    { "a blend in HYBRID", [] (CachedWindow& w) { w.set (Proc::ID_STYLE, 1.3f); w.runAudio (8); } },
    { "SNAP", [] (CachedWindow& w) { w.set (Proc::ID_STYLE_LOCK, 1.0f); w.runAudio (40); } },
    { "back to HYBRID", [] (CachedWindow& w) { w.set (Proc::ID_STYLE_LOCK, 0.0f); w.runAudio (40); } },
    { "band limits 120 Hz to 6 kHz", [] (CachedWindow& w) {
          w.set (Proc::ID_BAND_LOW, 120.0f);
          w.set (Proc::ID_BAND_HIGH, 6000.0f);
          w.runAudio (8); } },
    { "band limits 500 Hz to 2 kHz", [] (CachedWindow& w) {
          w.set (Proc::ID_BAND_LOW, 500.0f);
          w.set (Proc::ID_BAND_HIGH, 2000.0f);
          w.runAudio (8); } },
    { "chart off", [] (CachedWindow& w) { w.set (Proc::ID_CHART_ENABLE, 0.0f); w.runAudio (8); } },
    { "chart back on, full spectrum", [] (CachedWindow& w) {
          w.set (Proc::ID_CHART_ENABLE, 1.0f);
          w.set (Proc::ID_BAND_LOW, 20.0f);
          w.set (Proc::ID_BAND_HIGH, 20000.0f);
          w.runAudio (8); } },
    { "delta audition, colour off", [] (CachedWindow& w) {
          w.set (Proc::ID_COLOR_DELTA, 1.0f);
          w.set (Proc::ID_COLOR_ENABLE, 0.0f);
          w.runAudio (8); } },
    { "knobs moved, bypassed", [] (CachedWindow& w) {
          w.set (Proc::ID_THRESHOLD, -10.0f);
          w.set (Proc::ID_RATIO, 8.0f);
          w.set (Proc::ID_MIX, 40.0f);
          w.set (Proc::ID_BYPASS, 1.0f);
          w.runAudio (8); } },
    { "meters full and reducing hard", [] (CachedWindow& w) {
          w.editor.grDisplay = 30.0f;
          w.editor.inLevelDisplay = 2.0f;
          w.editor.outLevelDisplay = 1.0f; } },
    { "meters silent", [] (CachedWindow& w) {
          w.editor.grDisplay = 0.0f;
          w.editor.inLevelDisplay = 0.0f;
          w.editor.outLevelDisplay = 0.0f; } },
    { "window resized", [] (CachedWindow& w) { w.editor.setSize (1000, 700); } },
};
} // namespace

TEST_F (CachedWindow, PaintsTheSamePixelsAsWithoutCachesInEveryState)
{
    render(); // caches warmed in the state before the first one

    for (const auto& state : windowStates)
    {
        state.apply (*this);
        const auto d = cachedAgainstFresh();
        EXPECT_EQ (d.pixels, 0) << state.name << ": largest difference " << d.largest << " levels, first at "
                                << d.at.toString();
    }
}

TEST_F (CachedWindow, PaintsTheSamePixelsAtTwiceTheScaleAfterPaintingAtOnce)
{
    render (1.0f);
    const auto d = cachedAgainstFresh (2.0f);
    EXPECT_EQ (d.pixels, 0) << "largest difference " << d.largest << " levels, first at " << d.at.toString();
}

TEST_F (CachedWindow, ReplacedLogoIsPaintedAgain)
{
    render();
    editor.logoDrawable.reset();
    const auto d = cachedAgainstFresh();
    EXPECT_EQ (d.pixels, 0) << "largest difference " << d.largest << " levels, first at " << d.at.toString();
}

TEST_F (CachedWindow, MeterRepaintThroughCachesShowsTheLiveValues)
{
    // Painted the way a tick's repaint is: clipped to the metering panel over an older frame.
    const auto before = render();
    editor.grDisplay = 12.0f;
    editor.inLevelDisplay = 0.5f;
    editor.outLevelDisplay = 0.25f;

    auto cached = before.createCopy();
    {
        juce::Graphics g (cached);
        g.reduceClipRegion (editor.meterArea);
        editor.paintEntireComponent (g, true);
    }

    editor.setPaintCachesEnabled (false);
    const auto fresh = render();
    const auto d = compare (cached, fresh);
    EXPECT_EQ (d.pixels, 0) << "largest difference " << d.largest << " levels, first at " << d.at.toString();
    EXPECT_GT (compare (before, fresh).pixels, 100) << "the meter values must have changed the picture";
}

namespace
{
struct ChartState
{
    const char* name;
    float style, lowHz, highHz, impact;
    bool enabled, harmonics;
};

const ChartState chartStates[] = {
    { "FET theme, full spectrum", 0.0f, 20.0f, 20000.0f, 100.0f, true, true },
    { "OPTO theme, band limits", 1.0f, 120.0f, 6000.0f, 100.0f, true, true },
    { "TUBE theme, narrow band", 2.0f, 500.0f, 2000.0f, 40.0f, true, false },
    { "disabled", 2.0f, 500.0f, 2000.0f, 40.0f, false, false },
    { "enabled again, low limit only", 0.3f, 300.0f, 20000.0f, 250.0f, true, true },
};
} // namespace

// The chart on its own (no window canvas to paint on) keeps its static layer as a picture of its own.
TEST (CachedChart, PaintsTheSamePixelsAsWithoutItsCacheInEveryState)
{
    SpectrumFifo input, output, delta;
    SpectrumVisualizer chart (&input, &output, &delta);
    chart.setBounds (0, 0, 1020, 240);

    // Spectra and bars from a second of noise.
    auto noise = juce::AudioBuffer<float> (2, 2048);
    juce::Random random (3);
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 2048; ++i)
            noise.setSample (0, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f)), noise.setSample (1, i, noise.getSample (0, i));
        input.pushBlock (noise, 2048);
        output.pushBlock (noise, 2048);
        delta.pushBlock (noise, 2048);
        chart.updateFromFifos();
    }

    const auto render = [&chart]
    {
        juce::Image image (juce::Image::ARGB, 1020, 240, true);
        juce::Graphics g (image);
        chart.paint (g);
        return image;
    };

    render();
    for (const auto& s : chartStates)
    {
        chart.styleValue = s.style;
        chart.bandLowHz = s.lowHz;
        chart.bandHighHz = s.highHz;
        chart.colorImpactValue = s.impact;
        chart.harmonicsActive = s.harmonics;
        chart.setChartEnabled (s.enabled);

        const auto cached = render();
        chart.setPaintCacheEnabled (false);
        const auto fresh = render();
        chart.setPaintCacheEnabled (true);
        render();

        const auto d = compare (cached, fresh);
        EXPECT_EQ (d.pixels, 0) << s.name << ": largest difference " << d.largest << " levels, first at " << d.at.toString();
    }
}

TEST_F (CachedWindow, PaintsTheSamePixelsAtAFractionalScale)
{
    render (1.0f);
    const auto d = cachedAgainstFresh (1.5f);
    EXPECT_EQ (d.pixels, 0) << "largest difference " << d.largest << " levels, first at " << d.at.toString();
}

// At 1.25 the window's picture is kept although the chart and most controls start part-way into
// a device pixel (and paint afresh); at 1.75 and 2.5 too. Each scale is painted twice over the
// caches, the second time with new audio, against the window painted without them.
TEST_F (CachedWindow, PaintsTheSamePixelsAtEveryFractionalScaleAfterNewAudio)
{
    for (const auto scale : { 1.25f, 1.5f, 1.75f, 2.5f })
    {
        render (scale);
        runAudio (8);
        const auto d = cachedAgainstFresh (scale);
        EXPECT_EQ (d.pixels, 0) << "at " << scale << ": largest difference " << d.largest << " levels, first at " << d.at.toString();
    }
}

// Where the chart starts part-way into a device pixel, its plot's picture is copied to the window
// over the part of the plot the chart says it paints opaque, so the window's picture need not be
// copied there first. That part must lie within the plot, cover most of it, and be painted opaque
// in the window; where the canvas holds the chart, none of this applies.
TEST_F (CachedWindow, AtScalesThatCutTheChartWhatItClaimsOpaqueIsPaintedOpaque)
{
    const auto plot = editor.spectrumVisualizer.getPlotArea().toNearestInt();
    const auto origin = editor.spectrumVisualizer.getPosition();
    for (const auto& [scale, claimed] : { std::pair { 1.25f, true }, { 1.75f, true }, { 1.5f, false }, { 1.0f, false } })
    {
        const auto image = render (scale);
        const auto area = editor.spectrumVisualizer.areaPaintedOpaque (scale);
        if (! claimed)
        {
            EXPECT_TRUE (area.isEmpty()) << "at " << scale;
            continue;
        }

        EXPECT_TRUE (plot.contains (area)) << "at " << scale;
        EXPECT_GE (area.getWidth(), plot.getWidth() * 9 / 10) << "at " << scale;
        EXPECT_EQ (area.getHeight(), plot.getHeight()) << "at " << scale;

        const auto device = ((area + origin).toFloat() * scale).getSmallestIntegerContainer();
        int seeThrough = 0;
        for (int y = device.getY(); y < device.getBottom(); ++y)
            for (int x = device.getX(); x < device.getRight(); ++x)
                seeThrough += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        EXPECT_EQ (seeThrough, 0) << "at " << scale;
    }

    // Until the picture is painted again, a change of what the static layer shows leaves nothing to the chart.
    render (1.25f);
    editor.spectrumVisualizer.bandHighHz = 5000.0f;
    EXPECT_TRUE (editor.spectrumVisualizer.areaPaintedOpaque (1.25f).isEmpty());
}

// A peer repaints only its dirty regions: the pictures are then copied through a clip, in parts.
// Those regions, cleared first, must come back as they do without the caches, at whole and
// fractional scales, whether a region cuts a picture or holds it whole.
TEST_F (CachedWindow, PaintsTheSamePixelsThroughDirtyRegionsAtEveryScale)
{
    const juce::Rectangle<int> plot = editor.spectrumVisualizer.getBounds().getIntersection (editor.getLocalBounds());
    const std::vector<std::pair<const char*, juce::RectangleList<int>>> regions {
        { "the metering panel", juce::RectangleList<int> (editor.meterArea) },
        { "the chart", juce::RectangleList<int> (plot) },
        { "a strip across the chart and the window", juce::RectangleList<int> (juce::Rectangle<int> (3, plot.getY() + 17, editor.getWidth() - 9, 31)) },
        { "two small regions far apart", [&] { juce::RectangleList<int> r (juce::Rectangle<int> (plot.getX() + 101, plot.getY() + 40, 7, 5));
                                                 r.addWithoutMerging (editor.meterArea.withSizeKeepingCentre (11, 13)); return r; }() },
        { "a single pixel", juce::RectangleList<int> (juce::Rectangle<int> (plot.getCentreX(), plot.getCentreY(), 1, 1)) },
    };

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        runAudio (4);
        editor.setPaintCachesEnabled (false);
        const auto fresh = render (scale);
        editor.setPaintCachesEnabled (true);
        render (scale); // the pictures, warmed at this scale

        for (const auto& [what, region] : regions)
        {

            // The region in device pixels, grown to whole ones as a peer grows it, cleared to a
            // colour the window never shows, then painted through that clip alone.
            juce::RectangleList<int> device;
            for (const auto& r : region)
                device.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());

            const auto throughRegion = [&]
            {
                auto partly = fresh.createCopy();
                for (const auto& r : device)
                    partly.clear (r, juce::Colour (0xffff00ff));
                const auto context = juce::LookAndFeel::getDefaultLookAndFeel().createGraphicsContext (partly, {}, device);
                juce::Graphics g (*context);
                g.addTransform (juce::AffineTransform::scale (scale));
                editor.paintEntireComponent (g, true);
                return partly;
            };

            const auto cached = throughRegion();
            editor.setPaintCachesEnabled (false);
            const auto uncached = throughRegion();
            editor.setPaintCachesEnabled (true);

            // JUCE's edge tables draw a shape through a small clip up to two levels away from
            // the same shape unclipped (measured the same before these copies were clipped), so
            // the bound is two levels; a part copied from the wrong place, or not at all (the
            // cleared colour), lands far beyond it.
            const auto d = compare (cached, uncached);
            EXPECT_LE (d.largest, 2) << what << " at " << scale << ": first difference at " << d.at.toString();
            EXPECT_LE (compare (cached, fresh).largest, 2) << what << " at " << scale;
        }
    }
}

namespace
{
// Records the areas a component asks to have repainted.
struct RepaintAreas : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.add ({ 0, 0, 1 << 20, 1 << 20 }); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return false; }
    void releaseResources() override {}
    juce::Array<juce::Rectangle<int>> areas;
};
} // namespace

TEST (CachedChart, NewAudioRepaintsOnlyThePlotUntilWhatTheRestShowsChanges)
{
    SpectrumFifo input, output, delta;
    SpectrumVisualizer chart (&input, &output, &delta);
    chart.setBounds (0, 0, 1020, 240);
    chart.setVisible (true);
    auto* probe = new RepaintAreas();
    chart.setCachedComponentImage (probe);

    const auto block = [&]
    {
        juce::AudioBuffer<float> noise (1, 2048);
        juce::Random random (5);
        for (int i = 0; i < 2048; ++i)
            noise.setSample (0, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
        for (auto* q : { &input, &output, &delta })
            q->pushBlock (noise, 2048);
        probe->areas.clear();
        chart.updateFromFifos();
        return probe->areas;
    };

    const juce::Rectangle<int> plot (36, 66, 948, 156);
    const juce::Rectangle<int> whole (0, 0, 1 << 20, 1 << 20);

    struct Step { const char* what; std::function<void()> change; juce::Rectangle<int> expected; };
    const Step steps[] = {
        { "first block", [] {}, whole },
        { "nothing else changed", [] {}, plot },
        { "impact changed", [&] { chart.colorImpactValue = 150.0f; }, whole },
        { "impact changed below a whole percent", [&] { chart.colorImpactValue = 150.2f; }, plot },
        { "theme changed", [&] { chart.styleValue = 2.0f; }, whole },
        { "colouration switched off", [&] { chart.harmonicsActive = false; }, whole },
        { "nothing else changed again", [] {}, plot },
    };
    for (const auto& step : steps)
    {
        step.change();
        const auto areas = block();
        ASSERT_EQ (areas.size(), 1) << step.what;
        EXPECT_EQ (areas[0], step.expected) << step.what;
    }

    chart.setCachedComponentImage (nullptr);
}

TEST_F (CachedWindow, ControlsAndChartMovedWithinTheWindowArePaintedAgain)
{
    render();
    editor.spectrumVisualizer.setBounds (editor.spectrumVisualizer.getBounds().translated (0, 4));
    editor.thresholdKnob.setBounds (editor.thresholdKnob.getBounds().translated (2, 0));
    const auto d = cachedAgainstFresh();
    EXPECT_EQ (d.pixels, 0) << "largest difference " << d.largest << " levels, first at " << d.at.toString();
}
