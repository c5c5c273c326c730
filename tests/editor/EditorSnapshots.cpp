// Snapshots of the whole plug-in window at its fixed 1060 x 750, idle and with audio running.
#include "Snapshots.h"

#include "HeadlessDisplay.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "helpers/ProcessorFixture.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <cmath>

namespace
{
// A drum-like signal loud enough to compress: a decaying 110 Hz tone with noise, a hit every 0.25 s.
void runAudio (QuorvaneAudioProcessor& processor, QuorvaneAudioProcessorEditor& editor, int blocks)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    // The processor must be prepared before the first processBlock, and the rate given here is the
    // one the sample times below are worked out from.
    processor.prepareToPlay (rate, blockSize);

    // A fixed seed gives the same noise on each run, so the picture can be repeated.
    juce::Random random (7);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    long long n = 0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            // The envelope's clock restarts every 12000 samples, which is 0.25 s at 48 kHz. By the
            // end of a hit the envelope has fallen to exp(-4.5), about 0.011.
            const auto t = (double) (n % 12000) / rate;
            const auto env = (float) std::exp (-t * 18.0);
            // The tones take their phase from the running count n, not from t, so a new hit does
            // not reset them: 110 Hz makes 27.5 cycles per hit. The sum can reach 0.8 + 0.3 + 0.05
            // = 1.15, a little above full scale.
            const auto s = env * (0.8f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (double) n / rate)
                                  + 0.3f * (random.nextFloat() * 2.0f - 1.0f))
                           + 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 2500.0 * (double) n / rate);
            block.setSample (0, i, s);
            block.setSample (1, i, s);
        }
        processor.processBlock (block, midi);

        // A tick follows every second block, so 1024 samples or about 21 ms pass between ticks.
        // The callers' 160 blocks make 80 ticks and 1.7 s of sound, ending about 0.2 s after the
        // seventh hit.
        if (b % 2 == 1)
            editor.timerCallback();
    }
}

juce::Image idleWindow()
{
    ensureHeadlessDisplay();
    QuorvaneAudioProcessor processor;
    // The editor works on the processor by reference, so it is declared second and therefore
    // destroyed first.
    QuorvaneAudioProcessorEditor editor (processor);
    // One tick lets the window take its readouts from the engine before it is painted.
    editor.timerCallback();
    return snapshots::paint (editor);
}

juce::Image runningWindow()
{
    ensureHeadlessDisplay();
    QuorvaneAudioProcessor processor;
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_THRESHOLD, -28.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_STYLE, 1.3f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_AUTO_GAIN, 1.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_DRIVE, 60.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BAND_LOW, 120.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BAND_HIGH, 6000.0f);

    // The parameters are set before the window is built, so it opens on these values instead of
    // being moved to them.
    QuorvaneAudioProcessorEditor editor (processor);
    runAudio (processor, editor, 160);
    return snapshots::paint (editor);
}

juce::Image snapWindow()
{
    ensureHeadlessDisplay();
    QuorvaneAudioProcessor processor;
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_STYLE_LOCK, 1.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_STYLE, 2.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_DELTA, 1.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BYPASS, 1.0f);
    ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_CHART_ENABLE, 0.0f);

    QuorvaneAudioProcessorEditor editor (processor);
    for (int i = 0; i < 30; ++i)
        editor.timerCallback(); // lets the switch thumb glide to SNAP
    return snapshots::paint (editor);
}
// The README's picture, at the window's own size (not magnified): a factory preset with band
// limits and audio running. Made again from the top of the tree with
//   build-test/tests/editor/QuorvaneSnapshots docs quorvane-editor
juce::Image readmeWindow()
{
    ensureHeadlessDisplay();
    QuorvaneAudioProcessor processor;
    // Factory presets count from 0, so this is the fourth one.
    processor.presetManager.loadFactoryPreset (3); // "Master Glue (Hybrid)"

    QuorvaneAudioProcessorEditor editor (processor);
    runAudio (processor, editor, 160);

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}
} // namespace

SnapshotTable editorSnapshots()
{
    // The functions are named here without being called, so building the table opens no window.
    return { { "editor_window_idle", idleWindow },
             { "editor_window_running", runningWindow },
             { "editor_window_snap_delta_bypass_chart_off", snapWindow },
             { "quorvane-editor", readmeWindow } };
}
