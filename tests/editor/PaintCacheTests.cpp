// The painting caches change the cost of a paint, never its pixels: the window painted through its
// caches matches the window painted afresh within one level per channel, in every state the caches
// depend on and right after each change that makes a cache stale.
#include <gtest/gtest.h>

#include "HeadlessDisplay.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "helpers/ProcessorFixture.h"
#include "processor/QuorvaneAudioProcessor.h"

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
