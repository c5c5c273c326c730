// What the open window asks to repaint on its timer ticks: nothing once a silent input has let
// the meters, spectra and bars fall, and of the metering station only the parts whose picture
// changed.
#include <gtest/gtest.h>

#include "HeadlessDisplay.h"
#include "PixelDifference.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "editor/controls/OpaqueImage.h"
#include "helpers/MessagePump.h"
#include "helpers/ProcessorFixture.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{
// Collects the repaint requests of the window and its children the way a window peer would:
// every child's request reaches the window, whose cached image is this collector.
struct DirtyRegion : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { region.add ({ 0, 0, 1 << 16, 1 << 16 }); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { region.add (area); return false; }
    void releaseResources() override {}

    juce::RectangleList<int> region;
};

struct OpenWindow
{
    OpenWindow (double rate, int blockSize) : audioRate (rate), block (2, blockSize)
    {
        ensureHeadlessDisplay();
        // Every live part of the window in use: colouration (bars), band limits, auto gain.
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_THRESHOLD, -30.0f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_DRIVE, 60.0f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_AUTO_GAIN, 1.0f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BAND_LOW, 120.0f);
        processor.prepareToPlay (rate, blockSize);
        editor = std::make_unique<QuorvaneAudioProcessorEditor> (processor);
        editor->setVisible (true);
        editor->setCachedComponentImage (dirty = new DirtyRegion());
    }

    ~OpenWindow()
    {
        editor->setCachedComponentImage (nullptr);
        editor.reset();
        pumpMessages();
    }

    // One 16 ms timer tick's worth of audio, loud noise or silence, then the tick.
    juce::RectangleList<int> tick (bool loud)
    {
        dirty->region.clear();
        pending += audioRate * 0.016;
        while (pending >= block.getNumSamples())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, loud ? 0.7f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f);
            processor.processBlock (block, midi);
            pending -= block.getNumSamples();
        }
        editor->timerCallback();
        return dirty->region;
    }

    double audioRate;
    QuorvaneAudioProcessor processor;
    std::unique_ptr<QuorvaneAudioProcessorEditor> editor;
    DirtyRegion* dirty = nullptr;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    juce::Random random { 11 };
    double pending = 0.0;
};

struct HostSetting
{
    double rate;
    int blockSize;
};

class SilentWindow : public ::testing::TestWithParam<HostSetting> {};
} // namespace

TEST_P (SilentWindow, ATickOfSilenceAfterTheMetersFellDirtiesNoRegion)
{
    OpenWindow w (GetParam().rate, GetParam().blockSize);

    // Loud audio first, so that every meter, spectrum and bar has somewhere to fall from.
    for (int i = 0; i < 60; ++i)
        w.tick (true);
    ASSERT_FALSE (w.tick (true).isEmpty()) << "loud audio repaints";

    // Meters fall by 0.9 a tick and the analysis smooths over blocks: ten seconds settle all.
    for (int i = 0; i < 600; ++i)
        w.tick (false);

    for (int i = 0; i < 120; ++i)
    {
        const auto region = w.tick (false);
        ASSERT_TRUE (region.isEmpty()) << "tick " << i << " dirtied " << region.getBounds().toString();
    }

    // And the window wakes up again with the audio.
    EXPECT_FALSE (w.tick (true).isEmpty() && w.tick (true).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Rates, SilentWindow,
                          ::testing::Values (HostSetting { 44100.0, 512 }, HostSetting { 48000.0, 64 },
                                             HostSetting { 96000.0, 512 }, HostSetting { 192000.0, 1024 }),
                          [] (const auto& paramInfo) {
                              return std::to_string ((int) paramInfo.param.rate) + "Hz_" + std::to_string (paramInfo.param.blockSize);
                          });

// A meter value that moves the picture by less than a pixel and no digit asks for nothing; one
// that changes a readout's text or moves a bar asks for that part only, inside the metering panel.
TEST (MeterRepaints, OnlyTheChangedPartsOfTheStationAreRepainted)
{
    OpenWindow w (48000.0, 512);
    auto& engine = w.processor.engine;
    auto& editor = *w.editor;

    // No audio from here on: the meter values are set as the audio thread would publish them.
    const auto tick = [&] (float inputPeak, float outputPeak, float grDb) {
        w.dirty->region.clear();
        engine.inputPeak = inputPeak;
        engine.outputPeak = outputPeak;
        engine.grMeterDb = grDb;
        editor.timerCallback();
        return w.dirty->region;
    };

    // Hold a steady reading (the display rises at once and holds while the value holds).
    for (int i = 0; i < 3; ++i)
        tick (0.5f, 0.25f, 6.0f);
    ASSERT_TRUE (tick (0.5f, 0.25f, 6.0f).isEmpty()) << "a steady reading repaints nothing";

    // -6.02 dB to -6.00 dB: the text stays "-6.0 dB", the bar moves by a tenth of a pixel.
    EXPECT_TRUE (tick (0.5011f, 0.25f, 6.0f).isEmpty());

    const auto inTile = juce::Rectangle<int> (814, 366, 64, 16);
    const auto inMeter = juce::Rectangle<int> (838, 400, 17, 200);

    // A louder input: its readout and its bar change, the gain reduction's and output's do not.
    const auto louder = tick (0.9f, 0.25f, 6.0f);
    EXPECT_TRUE (louder.containsRectangle (inTile)) << louder.getBounds().toString();
    EXPECT_TRUE (louder.intersectsRectangle (inMeter));
    EXPECT_TRUE (editor.meterArea.contains (louder.getBounds()));
    EXPECT_FALSE (louder.intersectsRectangle ({ 966, 366, 64, 16 })) << "the OUT readout did not change";
    EXPECT_FALSE (louder.intersectsRectangle ({ 913, 400, 18, 200 })) << "the GR bar did not move";
}

// What a peer shows is the window painted through each tick's dirty region over the frame before.
// As the level bars rise, hold, fall away and come back, the gain reduction grows and lights its
// scale labels, and the readouts change, that must show what a full paint of the window shows,
// within a level per channel: every changed pixel lies in the region asked for. The gain reduction only grows here,
// since its display eases back by fractions of a pixel that are not repainted until they add up
// to one.
TEST (MeterRepaints, PaintingOnlyTheDirtyRegionsShowsTheWholeWindowsPicture)
{
    OpenWindow w (48000.0, 512);
    auto& engine = w.processor.engine;
    auto& editor = *w.editor;

    const auto paint = [&editor] (juce::Image& onto, const juce::RectangleList<int>& region)
    {
        const auto context = juce::LookAndFeel::getDefaultLookAndFeel().createGraphicsContext (onto, {}, region);
        juce::Graphics g (*context);
        editor.paintEntireComponent (g, true);
    };
    const auto fullPaint = [&] {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        paint (image, juce::RectangleList<int> (editor.getLocalBounds()));
        return image;
    };

    editor.timerCallback();
    auto shown = fullPaint();

    // Input and output peaks and gain reduction (dB) per tick: rises by many pixels and by one,
    // holds, falls at the display's own pace down to nothing, short bars, a rise from nothing.
    struct Reading { float in, out, gr; };
    const Reading readings[] {
        { 0.5f, 0.25f, 0.0f }, { 0.5f, 0.25f, 0.08f }, { 0.9f, 0.26f, 2.0f }, { 0.95f, 0.3f, 2.1f },
        { 1.2f, 0.3f, 6.0f }, { 0.0f, 0.0f, 6.0f }, { 0.0f, 0.0f, 9.5f }, { 0.0f, 0.0f, 9.5f },
        { 0.0f, 0.8f, 12.0f }, { 0.0f, 0.0f, 12.0f }, { 0.0035f, 0.0f, 12.1f }, { 0.004f, 0.0034f, 30.0f },
        { 0.0f, 0.0f, 30.0f }, { 0.3f, 0.0f, 30.0f }, { 0.0f, 0.0f, 30.0f }
    };

    int changed = 0;
    for (size_t step = 0; step < std::size (readings) * 4; ++step)
    {
        const auto r = readings[std::min (step, std::size (readings) - 1)];
        engine.inputPeak = r.in;
        engine.outputPeak = r.out;
        engine.grMeterDb = r.gr;
        w.dirty->region.clear();
        editor.timerCallback();

        const auto region = w.dirty->region;
        paint (shown, region);
        changed += region.isEmpty() ? 0 : 1;

        const auto whole = fullPaint();
        const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (whole, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < whole.getHeight(); ++y)
        {
            if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (whole.getWidth() * a.pixelStride)) == 0)
                continue;
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
                ASSERT_LE (juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                       std::abs (p.getBlue() - q.getBlue())), 1)
                    << "step " << step << ", pixel " << x << ", " << y << ", dirty region " << region.getBounds().toString();
            }
        }
    }
    EXPECT_GT (changed, 20) << "the meters must have moved";
}

// The window paints through a WindowRenderer, which lets the canvas, the chart's plot and the
// static layers copy their opaque pictures straight into its pixels. With the copies switched off
// the framework draws every picture: tick after tick, with loud audio, at whole and fractional
// scales, the window must look the same either way (within one level per channel).
TEST (WindowCopies, ShowWhatTheFrameworksDrawingOfThePicturesShows)
{
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        OpenWindow w (48000.0, 512);
        auto& editor = *w.editor;
        const auto size = (editor.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();

        const auto paint = [&] (juce::Image& onto, const juce::RectangleList<int>& region, bool copies)
        {
            juce::RectangleList<int> device;
            for (const auto& r : region)
                device.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
            OpaqueImage::copyEnabled = copies;
            const auto context = juce::LookAndFeel::getDefaultLookAndFeel().createGraphicsContext (onto, {}, device);
            ASSERT_NE (dynamic_cast<WindowRenderer*> (context.get()), nullptr);
            juce::Graphics g (*context);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor.paintEntireComponent (g, true);
            OpaqueImage::copyEnabled = true;
        };

        juce::Image copied (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        auto drawn = copied.createCopy();
        for (int tick = 0; tick < 24; ++tick)
        {
            const auto region = tick == 0 ? juce::RectangleList<int> (editor.getLocalBounds()) : w.tick (true);
            paint (copied, region, true);
            paint (drawn, region, false);

            ASSERT_LE (PixelDifference::between (copied, drawn).worst, 1) << "scale " << scale << ", tick " << tick;
        }
    }
}
