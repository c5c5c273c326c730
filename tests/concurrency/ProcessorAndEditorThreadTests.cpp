// One instance driven from two threads at once, as a host drives it: the audio thread runs blocks
// with every parameter moving (host automation arrives on the audio thread) while the message
// thread runs the editor's timer, opens and closes windows, and loads presets and host state.
// In a plain build these check that nothing breaks; under ThreadSanitizer (the test command's
// QUORVANE_TSAN build) any unsynchronised access shared by the two threads fails the run.
#include <gtest/gtest.h>

#include "editor/HeadlessDisplay.h"
#include "editor/QuorvaneAudioProcessorEditor.h"
#include "helpers/MessagePump.h"
#include "helpers/TempHome.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
using Proc = QuorvaneAudioProcessor;
using Editor = QuorvaneAudioProcessorEditor;

std::unique_ptr<Editor> openEditor (Proc& processor)
{
    return std::unique_ptr<Editor> (dynamic_cast<Editor*> (processor.createEditor()));
}

// The host's audio thread: before each block it applies that block's automation to every
// parameter (each along its own slow curve, the switches flipping now and then), then renders
// a loud drum-like signal, so the meters, the band split and the spectrum queues all see work.
class AudioThread
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    explicit AudioThread (Proc& p) : processor (p)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        keepRunning = false;
        if (thread.joinable())
            thread.join();
    }

    void waitForBlocks (int count) const
    {
        while (blocks.load() < count)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> outputFinite { true };

private:
    void moveParameters (int block)
    {
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = parameters[i];
            const auto phase = 0.013 * block + 0.7 * i;
            const auto value = parameter->isBoolean() ? (((block / 97 + i) % 3) == 0 ? 1.0f : 0.0f)
                                                      : (float) (0.5 + 0.5 * std::sin (phase));
            parameter->setValueNotifyingHost (value);
        }
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        long long n = 0;

        for (int block = 0; keepRunning; ++block)
        {
            moveParameters (block);

            for (int i = 0; i < blockSize; ++i, ++n)
            {
                const auto t = (double) (n % 12000) / sampleRate;
                const auto s = (float) std::exp (-t * 18.0)
                               * (0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * (double) n / sampleRate)
                                  + 0.3f * (random.nextFloat() * 2.0f - 1.0f));
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, -s);
            }

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                if (! std::isfinite (buffer.getMagnitude (ch, 0, blockSize)))
                    outputFinite = false;

            ++blocks;
            // Leaves the message thread room on a machine with few cores.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    Proc& processor;
    std::atomic<bool> keepRunning { true };
    std::thread thread;
};

struct ThreadFixture : ::testing::Test
{
    ThreadFixture() { ensureHeadlessDisplay(); }

    TempHome home;
    std::unique_ptr<Proc> processor = std::make_unique<Proc>();
};
} // namespace

TEST_F (ThreadFixture, WindowsPresetsAndHostStateOnTheMessageThreadWhileAudioRuns)
{
    auto& presets = processor->presetManager;
    juce::MemoryBlock savedState;
    processor->getStateInformation (savedState);
    presets.saveUserPreset ("Thread Test");

    AudioThread audio (*processor);
    audio.waitForBlocks (8);

    for (int round = 0; round < 6; ++round)
    {
        auto editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);

        for (int tick = 0; tick < 40; ++tick)
        {
            editor->timerCallback();
            pumpMessages (200);

            switch ((round * 40 + tick) % 10)
            {
                case 0: presets.loadNextPreset(); break;
                case 1: presets.loadFactoryPreset ((round + tick) % (int) presets.factoryPresets.size()); break;
                case 2: processor->setStateInformation (savedState.getData(), (int) savedState.getSize()); break;
                case 3: processor->getStateInformation (savedState); break;
                case 4: editor->bandLowButton.triggerClick(); break;
                case 5: editor->thresholdKnob.setValue (-40.0 + tick, juce::sendNotificationSync); break;
                case 6: presets.refreshUserPresets(); presets.loadUserPreset (0); break;
                case 7: editor->styleLockSwitch.triggerClick(); break;
                case 8: editor->chartEnableButton.triggerClick(); break;
                default: editor->handlePresetMenuResult (5, (int) presets.factoryPresets.size(), 0); break;
            }
        }

        // What the host's repaint would draw, meters and chart included.
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (picture.isValid());
        editor.reset();
        pumpMessages (200);
    }

    audio.stop();
    EXPECT_GT (audio.blocks.load(), 8);
    EXPECT_TRUE (audio.outputFinite.load());
}

TEST_F (ThreadFixture, HostPreparesOnItsOwnThreadWhileTheWindowIsOpen)
{
    // A host that prepares (a new sample rate, say) and releases on a thread of its own, between
    // renders, while the window's timer keeps reading what the preparation publishes.
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (editor->chartEnableButton.getToggleState()) << "the chart reads the prepared rate";

    const double rates[] = { 44100.0, 96000.0, 48000.0 };
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            processor->prepareToPlay (rates[i % 3], 512);
            if (i % 7 == 6)
                processor->releaseResources();
        }
        hostDone = true;
    });

    int ticks = 0;
    while (! hostDone.load() || ticks < 20)
    {
        editor->timerCallback();
        ++ticks;
    }
    host.join();

    editor->timerCallback();
    EXPECT_EQ (editor->spectrumVisualizer.getSampleRate(), rates[299 % 3]);
}
