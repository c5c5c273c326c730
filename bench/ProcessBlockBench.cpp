#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include "helpers/ProcessorFixture.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
    constexpr double benchRate = 48000.0;
    constexpr int programmeFrames = 32768; // about 0.7 s of programme, cycled
    constexpr int blockSizes[] = { 64, 512, 4096 };

    // Stereo programme with a level that moves through the threshold, so the envelope keeps working.
    const juce::AudioBuffer<float>& programme()
    {
        static const auto signal = []
        {
            juce::AudioBuffer<float> b (2, programmeFrames);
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
        const auto n = block.getNumSamples();
        const auto offset = (index * n) % programmeFrames;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, programme(), ch, offset, n);
    }

    enum class Setup { defaults, everyStage, colourOff, bypassSettled };

    struct Case { const char* name; Setup setup; };
    constexpr Case cases[] = {
        { "defaults", Setup::defaults },
        { "everyStageActive", Setup::everyStage },
        { "colourOff", Setup::colourOff },
        { "bypassSettled", Setup::bypassSettled },
    };
    constexpr const char* referenceName = "juceCompressor";

    // The widest kernels this processor runs, or the baseline ones with --quorvane_kernels=baseline
    // (to see what a processor without AVX2 would get).
    const ChainKernels* kernelsInUse = &ChainKernels::forThisProcessor();

    void runProcessor (benchmark::State& state, Setup setup, int blockSize)
    {
        QuorvaneAudioProcessor processor;
        processor.chainKernels = kernelsInUse;

        if (setup == Setup::everyStage)
        {
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_ENABLE, 1.0f);
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_DRIVE, 60.0f);
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BAND_LOW, 80.0f);
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BAND_HIGH, 12000.0f);
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_STYLE, 1.5f);
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_AUTO_GAIN, 1.0f);
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_MIX, 70.0f);
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_TONE, 20.0f);
        }
        else if (setup == Setup::colourOff)
        {
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_COLOR_ENABLE, 0.0f);
        }
        else if (setup == Setup::bypassSettled)
        {
            ProcessorFixture::setParameter (processor, QuorvaneAudioProcessor::ID_BYPASS, 1.0f);
        }

        processor.prepareToPlay (benchRate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int index = 0;

        // Settle the ramps (and, bypassed, the crossfade) before timing: 100 ms whatever the block size.
        for (int done = 0; done < (int) (0.1 * benchRate); done += blockSize)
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

    // The yardstick: JUCE's own compressor at the same threshold, ratio, attack and release.
    void runJuceCompressor (benchmark::State& state, int blockSize)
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

    // Console output as usual, plus every repetition's ns per stereo frame kept per case and block
    // size, so that the closing table shows medians whatever aggregates the flags ask for.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.iterations <= 0 || run.error_occurred)
                    continue;

                const auto blockSize = std::atoi (run.run_name.args.c_str());
                if (blockSize > 0) // every case runs in ns
                    nsPerFrame[{ run.run_name.function_name, blockSize }].push_back (run.GetAdjustedCPUTime() / blockSize);
            }
        }

        double median (const std::string& name, int blockSize) const
        {
            const auto found = nsPerFrame.find ({ name, blockSize });
            if (found == nsPerFrame.end() || found->second.empty())
                return 0.0;
            auto values = found->second;
            std::sort (values.begin(), values.end());
            const auto n = values.size();
            return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
        }

        size_t mostRepetitions() const
        {
            size_t most = 0;
            for (const auto& entry : nsPerFrame)
                most = std::max (most, entry.second.size());
            return most;
        }

    private:
        std::map<std::pair<std::string, int>, std::vector<double>> nsPerFrame;
    };

    bool hasFlag (int argc, char** argv, const char* flag)
    {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp (argv[i], flag, std::strlen (flag)) == 0)
                return true;
        return false;
    }
}

int main (int argc, char** argv)
{
    // The processor's preset manager creates its folders under HOME: keep them out of the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorvane-bench-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Medians of interleaved repetitions unless the command line says otherwise: the machine this
    // runs on is rarely quiet, and interleaving spreads its noise over every case alike.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--quorvane_kernels=baseline") == 0)
            kernelsInUse = &chainKernelsBaseline;
        else
            args.push_back (argv[i]);
    }
    static char repetitionsFlag[] = "--benchmark_repetitions=5";
    static char interleaveFlag[] = "--benchmark_enable_random_interleaving=true";
    if (! hasFlag (argc, argv, "--benchmark_repetitions"))
        args.push_back (repetitionsFlag);
    if (! hasFlag (argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back (interleaveFlag);
    args.push_back (nullptr);
    auto numArgs = (int) args.size() - 1;

    int exitCode = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;

        for (auto blockSize : blockSizes)
        {
            for (const auto& c : cases)
                benchmark::RegisterBenchmark (c.name, [setup = c.setup, blockSize] (benchmark::State& s)
                                              { runProcessor (s, setup, blockSize); })
                    ->Arg (blockSize)->Unit (benchmark::kNanosecond);

            benchmark::RegisterBenchmark (referenceName, [blockSize] (benchmark::State& s)
                                          { runJuceCompressor (s, blockSize); })
                ->Arg (blockSize)->Unit (benchmark::kNanosecond);
        }

        benchmark::Initialize (&numArgs, args.data());
        if (benchmark::ReportUnrecognizedArguments (numArgs, args.data()))
            return 1;

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        std::printf ("\nSIMD level: %s\n", kernelsInUse->name);
        std::printf ("ns per stereo frame (CPU time), median of %zu repetitions; x juce = ratio to "
                     "juce::dsp::Compressor<float> at the same block size in this run\n\n",
                     reporter.mostRepetitions());

        std::printf ("%-20s", "case \\ block");
        for (auto blockSize : blockSizes)
            std::printf (" %7d ns %7s", blockSize, "x juce");
        std::printf ("\n");

        auto printRow = [&] (const char* name)
        {
            std::printf ("%-20s", name);
            for (auto blockSize : blockSizes)
            {
                const auto ns = reporter.median (name, blockSize);
                const auto reference = reporter.median (referenceName, blockSize);
                std::printf (" %10.2f %7.2f", ns, reference > 0.0 ? ns / reference : 0.0);
            }
            std::printf ("\n");
        };

        for (const auto& c : cases)
            printRow (c.name);
        printRow (referenceName);
    }

    home.deleteRecursively();
    return exitCode;
}
