#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/QuorvaneAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
    constexpr double benchRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int signalBlocks = 64; // a second and a half of programme, cycled

    // Stereo programme with a level that moves through the threshold, so the envelope keeps working.
    const juce::AudioBuffer<float>& programme()
    {
        static const auto signal = []
        {
            juce::AudioBuffer<float> b (2, blockSize * signalBlocks);
            juce::Random random (1234);
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const auto t = (float) i / (float) benchRate;
                const auto level = 0.05f + 0.45f * (0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1.5f * t));
                const auto tone = std::sin (juce::MathConstants<float>::twoPi * 220.0f * t);
                for (int ch = 0; ch < 2; ++ch)
                    b.setSample (ch, i, level * (0.8f * tone + 0.2f * (random.nextFloat() * 2.0f - 1.0f)));
            }
            return b;
        }();
        return signal;
    }

    void loadBlock (juce::AudioBuffer<float>& block, int index)
    {
        const auto offset = (index % signalBlocks) * blockSize;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, programme(), ch, offset, blockSize);
    }

    void setParameter (QuorvaneAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    enum class Setup { defaults, everyStage, bypassed };

    void runProcessor (benchmark::State& state, Setup setup)
    {
        QuorvaneAudioProcessor processor;

        if (setup == Setup::everyStage)
        {
            setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_ENABLE, 1.0f);
            setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_DRIVE, 60.0f);
            setParameter (processor, QuorvaneAudioProcessor::ID_BAND_LOW, 80.0f);
            setParameter (processor, QuorvaneAudioProcessor::ID_BAND_HIGH, 12000.0f);
            setParameter (processor, QuorvaneAudioProcessor::ID_STYLE, 1.5f);
            setParameter (processor, QuorvaneAudioProcessor::ID_AUTO_GAIN, 1.0f);
            setParameter (processor, QuorvaneAudioProcessor::ID_MIX, 70.0f);
            setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_TONE, 20.0f);
        }
        else if (setup == Setup::bypassed)
        {
            setParameter (processor, QuorvaneAudioProcessor::ID_BYPASS, 1.0f);
        }

        processor.prepareToPlay (benchRate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int index = 0;

        // Settle the ramps (and, bypassed, the crossfade) before timing.
        for (int i = 0; i < 16; ++i)
        {
            loadBlock (block, index++);
            processor.processBlock (block, midi);
        }

        for (auto _ : state)
        {
            loadBlock (block, index++);
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    void juceCompressorReference (benchmark::State& state)
    {
        juce::dsp::Compressor<float> compressor;
        compressor.setThreshold (-15.0f);
        compressor.setRatio (4.0f);
        compressor.setAttack (10.0f);
        compressor.setRelease (100.0f);
        compressor.prepare ({ benchRate, (juce::uint32) blockSize, 2 });

        juce::AudioBuffer<float> block (2, blockSize);
        int index = 0;

        for (auto _ : state)
        {
            loadBlock (block, index++);
            juce::dsp::AudioBlock<float> audio (block);
            compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    // Console output as usual, plus ns per stereo frame kept per case for the closing table.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                    nsPerFrame[run.benchmark_name()] = run.GetAdjustedCPUTime() / (double) blockSize; // every case runs in ns
        }

        std::map<std::string, double> nsPerFrame;
    };
}

BENCHMARK_CAPTURE (runProcessor, defaults, Setup::defaults)->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (runProcessor, everyStageActive, Setup::everyStage)->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (runProcessor, bypassSettled, Setup::bypassed)->Unit (benchmark::kNanosecond);
BENCHMARK (juceCompressorReference)->Unit (benchmark::kNanosecond);

int main (int argc, char** argv)
{
    // The processor's preset manager creates its folders under HOME: keep them out of the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorvane-bench-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int exitCode = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;

        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        const auto reference = reporter.nsPerFrame.find ("juceCompressorReference");
        std::printf ("\n%-32s %12s %10s\n", "case", "ns/frame", "x juce");
        for (const auto& [name, ns] : reporter.nsPerFrame)
        {
            const auto ratio = reference != reporter.nsPerFrame.end() ? ns / reference->second : 0.0;
            std::printf ("%-32s %12.2f %10.2f\n", name.c_str(), ns, ratio);
        }
    }

    home.deleteRecursively();
    return exitCode;
}
