// What the open editor costs the message thread, painted headlessly with JUCE's software renderer
// at scale 1 (and, for the ticks, at the fractional device scales 1.25 and 1.5): a full paint of
// the window, one timer tick with audio running (the callback plus the regions it asked to
// repaint, painted the way a window peer paints them) at 44.1 and 96 kHz, a tick of silence once
// the meters have fallen, the chart and the metering panel. Each case reports the median and 90th
// percentile of its frames, and its ratio to a fixed reference workload timed in the same run.
#include <benchmark/benchmark.h>

#include "editor/QuorvaneAudioProcessorEditor.h"
#include "helpers/ProcessorFixture.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr double defaultRate = 44100.0;
constexpr int audioBlock = 256;
constexpr int windowWidth = 1060, windowHeight = 750;

// Collects the editor's repaint requests (its own and its children's) the way a window peer
// would, so that a tick can be painted as the peer paints it: one pass clipped to the dirty region.
struct DirtyRegion : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { region.add ({ 0, 0, windowWidth, windowHeight }); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { region.add (area); return false; }
    void releaseResources() override {}

    juce::RectangleList<int> region;
};

// A drum-like programme loud enough to compress, with some top end for the colouration; silent
// when switched off.
class Programme
{
public:
    explicit Programme (double rate) : audioRate (rate) {}

    void fill (juce::AudioBuffer<float>& block)
    {
        if (silent)
        {
            block.clear();
            return;
        }

        for (int i = 0; i < block.getNumSamples(); ++i, ++n)
        {
            const auto t = (double) (n % (long long) (audioRate / 4.0)) / audioRate;
            const auto env = (float) std::exp (-t * 18.0);
            const auto s = env * (0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * (double) n / audioRate)
                                  + 0.3f * (random.nextFloat() * 2.0f - 1.0f))
                           + 0.05f * (float) std::sin (juce::MathConstants<double>::twoPi * 2500.0 * (double) n / audioRate);
            block.setSample (0, i, s);
            block.setSample (1, i, s);
        }
    }

    bool silent = false;

private:
    double audioRate;
    juce::Random random { 7 };
    long long n = 0;
};

// A processor with every part of the window live (colouration, auto gain, band limits, a blend
// of circuits), its editor visible and primed with a second of audio.
struct OpenEditor
{
    explicit OpenEditor (double rate = defaultRate, float deviceScale = 1.0f)
        : audioRate (rate), scale (deviceScale), programme (rate),
          window (juce::Image::ARGB, juce::roundToInt ((float) windowWidth * deviceScale),
                  juce::roundToInt ((float) windowHeight * deviceScale), true)
    {
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_THRESHOLD, -28.0f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_STYLE, 1.3f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_AUTO_GAIN, 1.0f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_DRIVE, 60.0f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BAND_LOW, 120.0f);
        ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BAND_HIGH, 6000.0f);
        processor.prepareToPlay (audioRate, audioBlock);

        editor = std::make_unique<QuorvaneAudioProcessorEditor> (processor);
        editor->setVisible (true);
        editor->setCachedComponentImage (dirty = new DirtyRegion());

        for (int i = 0; i < 60; ++i)
            tick (audioRate * 0.016);
        paintAll();
    }

    ~OpenEditor() { editor->setCachedComponentImage (nullptr); }

    void runAudio (double samples)
    {
        pending += samples;
        while (pending >= audioBlock)
        {
            programme.fill (block);
            processor.processBlock (block, midi);
            pending -= audioBlock;
        }
    }

    void tick (double samples)
    {
        runAudio (samples);
        editor->timerCallback();
        paintDirty();
    }

    // As a peer at a device scale paints: the dirty region grown to whole device pixels, through
    // the graphics context the default look-and-feel gives it.
    void paintDirty()
    {
        auto& region = dirty->region;
        region.consolidate();
        if (! region.isEmpty())
        {
            juce::RectangleList<int> devicePixels;
            for (const auto& r : region)
                devicePixels.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());

            const auto context = juce::LookAndFeel::getDefaultLookAndFeel().createGraphicsContext (window, {}, devicePixels);
            juce::Graphics g (*context);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor->paintEntireComponent (g, true);
        }
        region.clear();
    }

    void paintAll()
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, true);
        dirty->region.clear();
    }

    double audioRate;
    float scale;
    QuorvaneAudioProcessor processor;
    std::unique_ptr<QuorvaneAudioProcessorEditor> editor;
    DirtyRegion* dirty = nullptr;

    Programme programme;
    juce::Image window;
    juce::AudioBuffer<float> block { 2, audioBlock };
    juce::MidiBuffer midi;
    double pending = 0.0;
};

// One timed frame, kept out of line so a profiler can count it alone (callgrind's
// --toggle-collect='*timedFrame*'), without the editor's opening and first paints.
template <typename Frame>
[[gnu::noinline]] void timedFrame (Frame& frame)
{
    frame();
}

// Times one frame of work per iteration; everything else in the iteration is excluded.
// Reports the frames' median and 90th percentile next to the mean Google Benchmark prints.
template <typename Prepare, typename Frame>
void timeFrames (benchmark::State& state, Prepare&& prepare, Frame&& frame)
{
    std::vector<double> frameMs;
    frameMs.reserve (4096);

    for (auto _ : state)
    {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        timedFrame (frame);
        const auto end = std::chrono::steady_clock::now();
        const auto seconds = std::chrono::duration<double> (end - start).count();
        state.SetIterationTime (seconds);
        frameMs.push_back (seconds * 1000.0);
    }

    std::sort (frameMs.begin(), frameMs.end());
    if (! frameMs.empty())
    {
        state.counters["median_ms"] = frameMs[frameMs.size() / 2];
        state.counters["p90_ms"] = frameMs[frameMs.size() * 9 / 10];
    }
}

void editorFullPaint (benchmark::State& state)
{
    OpenEditor open;
    timeFrames (state, [] {}, [&] { open.paintAll(); });
}

// Switching the painting caches off and on again throws them away; an editor without caches
// (as before they were added) has nothing to throw away.
template <typename Editor>
auto dropPaintCaches (Editor& editor, int) -> decltype (editor.setPaintCachesEnabled (false), void())
{
    editor.setPaintCachesEnabled (false);
    editor.setPaintCachesEnabled (true);
}

template <typename Editor>
void dropPaintCaches (Editor&, long) {}

// Opening the window: the first paint, which also paints every cache.
void editorFirstPaint (benchmark::State& state)
{
    OpenEditor open;
    timeFrames (state, [&] { dropPaintCaches (*open.editor, 0); }, [&] { open.paintAll(); });
}

// A frame of dragging a band limit: the chart's static layer (slots, boxes, header) changes.
void bandDragFrame (benchmark::State& state)
{
    OpenEditor open;
    auto& chart = open.editor->spectrumVisualizer;
    float lowHz = 100.0f;
    timeFrames (state, [&] {
        lowHz = lowHz >= 400.0f ? 100.0f : lowHz * 1.05f;
        open.dirty->region.clear();
    }, [&] {
        chart.bandLowHz = lowHz;
        chart.repaint();
        open.paintDirty();
    });
}

// Arguments of the tick cases: the audio rate in Hz and the device scale in percent.
double rateOf (const benchmark::State& state) { return (double) state.range (0); }
float scaleOf (const benchmark::State& state) { return (float) state.range (1) / 100.0f; }

// The tick as a host sees it: 16 ms of audio between ticks, so at 44.1 kHz the chart gets a new
// analysis block about every third tick, at 96 kHz on most ticks. Its mean is what the window costs.
void editorTick (benchmark::State& state)
{
    OpenEditor open (rateOf (state), scaleOf (state));
    timeFrames (state, [&] { open.runAudio (open.audioRate * 0.016); },
                [&] { open.editor->timerCallback(); open.paintDirty(); });
}

// The dearest tick: a whole analysis block arrives before every tick, so the chart is redrawn.
void editorTickWithChartFrame (benchmark::State& state)
{
    OpenEditor open (rateOf (state), scaleOf (state));
    timeFrames (state, [&] { open.runAudio (SpectrumVisualizer::fftSize); },
                [&] { open.editor->timerCallback(); open.paintDirty(); });
}

// A tick of silence once the meters, spectra and bars have fallen: ideally nothing to paint.
// Reports the share of ticks that still asked for a repaint.
void editorTickSilent (benchmark::State& state)
{
    OpenEditor open (rateOf (state), scaleOf (state));
    open.programme.silent = true;
    for (int i = 0; i < 600; ++i)
        open.tick (open.audioRate * 0.016);

    int dirtyTicks = 0, ticks = 0;
    timeFrames (state, [&] { open.runAudio (open.audioRate * 0.016); },
                [&] {
                    open.editor->timerCallback();
                    dirtyTicks += open.dirty->region.isEmpty() ? 0 : 1;
                    ++ticks;
                    open.paintDirty();
                });
    state.counters["dirty_ticks"] = ticks > 0 ? (double) dirtyTicks / ticks : 0.0;
}

// The timer callback alone (meters, readouts, button texts, the chart's analysis), without painting.
void timerCallbackOnly (benchmark::State& state)
{
    OpenEditor open;
    timeFrames (state, [&] { open.runAudio (open.audioRate * 0.016); open.dirty->region.clear(); },
                [&] { open.editor->timerCallback(); });
}

// The chart on its own, 1020 x 240, with live spectra, bars and band limits.
void chartPaint (benchmark::State& state)
{
    OpenEditor open;
    auto& chart = open.editor->spectrumVisualizer;
    juce::Image image (juce::Image::ARGB, chart.getWidth(), chart.getHeight(), true);
    timeFrames (state, [] {}, [&] {
        juce::Graphics g (image);
        chart.paintEntireComponent (g, true);
    });
}

// What repaint (meterArea) costs: the window painted through a clip of the metering panel.
void meterAreaPaint (benchmark::State& state)
{
    OpenEditor open;
    timeFrames (state, [] {}, [&] {
        const auto context = juce::LookAndFeel::getDefaultLookAndFeel().createGraphicsContext (
            open.window, {}, juce::RectangleList<int> (open.editor->meterArea));
        juce::Graphics g (*context);
        open.editor->paintEntireComponent (g, true);
    });
}

// A fixed workload of JUCE's own renderer that no change to the editor affects: the ratios to it
// compare runs made on a busy machine.
void referenceGradientFill (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, windowWidth, windowHeight, true);
    timeFrames (state, [] {}, [&] {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff20242b), 0, 0, juce::Colour (0xff0e1014),
                                                 (float) windowWidth, (float) windowHeight, false));
        g.fillRect (image.getBounds());
    });
}

class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;

            const auto median = run.counters.find ("median_ms");
            const auto p90 = run.counters.find ("p90_ms");
            const auto dirty = run.counters.find ("dirty_ticks");
            const auto name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (median != run.counters.end() && p90 != run.counters.end())
                rows[name].push_back ({ median->second.value, p90->second.value,
                                        run.GetAdjustedRealTime(), // ms, as every case reports
                                        dirty != run.counters.end() ? dirty->second.value : -1.0 });
        }
    }

    struct Frame { double medianMs, p90Ms, meanMs, dirtyShare; };
    std::map<std::string, std::vector<Frame>> rows;
};

double medianOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

BENCHMARK (referenceGradientFill)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (0.5);
BENCHMARK (editorFullPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (editorFirstPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (60);
BENCHMARK (bandDragFrame)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (editorTick)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (600)
    ->Args ({ 44100, 100 })->Args ({ 96000, 100 })->Args ({ 44100, 125 })->Args ({ 96000, 150 });
BENCHMARK (editorTickWithChartFrame)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (300)
    ->Args ({ 44100, 100 })->Args ({ 44100, 125 })->Args ({ 44100, 150 });
BENCHMARK (editorTickSilent)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (300)
    ->Args ({ 44100, 100 })->Args ({ 96000, 150 });
BENCHMARK (timerCallbackOnly)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (600);
BENCHMARK (chartPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (0.5);
BENCHMARK (meterAreaPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (0.5);

int main (int argc, char** argv)
{
    // The processor's preset manager creates its folders under HOME: keep them out of the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorvane-editor-bench-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;

        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;

        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        // With --benchmark_repetitions each case has several runs: the medians of their medians.
        std::map<std::string, MedianReporter::Frame> summary;
        for (const auto& [name, frames] : reporter.rows)
        {
            std::vector<double> medians, p90s, means, dirtyShares;
            for (const auto& f : frames)
            {
                medians.push_back (f.medianMs);
                p90s.push_back (f.p90Ms);
                means.push_back (f.meanMs);
                dirtyShares.push_back (f.dirtyShare);
            }
            summary[name] = { medianOf (medians), medianOf (p90s), medianOf (means), medianOf (dirtyShares) };
        }

        const auto reference = summary.find ("referenceGradientFill");
        std::printf ("\n%-36s %10s %10s %10s %12s %12s\n", "case (rate/scale %)", "median ms", "mean ms", "p90 ms",
                     "x reference", "dirty ticks");
        for (const auto& [name, f] : summary)
        {
            const auto ratio = reference != summary.end() && reference->second.medianMs > 0.0
                                   ? f.medianMs / reference->second.medianMs : 0.0;
            std::printf ("%-36s %10.3f %10.3f %10.3f %12.2f", name.c_str(), f.medianMs, f.meanMs, f.p90Ms, ratio);
            if (f.dirtyShare >= 0.0)
                std::printf (" %11.0f%%", 100.0 * f.dirtyShare);
            std::printf ("\n");
        }
    }

    home.deleteRecursively();
    return 0;
}
