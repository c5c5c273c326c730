#include <gtest/gtest.h>

#include "RealtimeProbe.h"
#include "helpers/ProcessorFixture.h"
#include "helpers/SignalGenerators.h"

#include <thread>

namespace
{
    // The processor's hint that this is a spin-wait loop, so the waiting core yields to its sibling.
    inline void spinPause() noexcept
    {
       #if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
       #elif defined(__aarch64__) || defined(__arm__)
        asm volatile ("yield");
       #else
        std::this_thread::yield();
       #endif
    }

    void spinUntil (const std::atomic<int>& value, int wanted)
    {
        while (value.load (std::memory_order_acquire) != wanted)
            spinPause();
    }
}

// A host automates every parameter between blocks of varying size (never above the prepared
// size), and in stretches bypasses the plug-in itself (an LV2 host's enabled port, which reaches
// processBlockBypassed); inside either nothing may allocate, lock or enter the kernel.
TEST (RealtimeSafety, ProcessBlockAllocatesNothingTakesNoLockAndMakesNoSystemCall)
{
    constexpr int maxBlock = 512, numBlocks = 4000;

    ProcessorFixture f (48000.0, maxBlock);
    const auto signal = SignalGenerators::programme (2, maxBlock * 8, 48000.0, 21);
    juce::AudioBuffer<float> storage (2, maxBlock);
    juce::MidiBuffer midi;
    juce::Random random (77);

    auto& parameters = f.processor.getParameters();

    std::atomic<int> request { 0 }, done { 0 };
    juce::AudioBuffer<float>* pending = nullptr;
    bool pendingHostBypass = false;

    RealtimeProbe::TrappedThread audioThread ([&]
    {
        for (int k = 1; k <= numBlocks; ++k)
        {
            spinUntil (request, k);
            {
                RealtimeProbe::Window window;
                if (pendingHostBypass)
                    f.processor.processBlockBypassed (*pending, midi);
                else
                    f.processor.processBlock (*pending, midi);
            }
            done.store (k, std::memory_order_release);
        }
    });

    const auto trapped = audioThread.systemCallsTrapped();
    RealtimeProbe::resetCounts();

    for (int k = 1; k <= numBlocks; ++k)
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());

        // Every fifth block bypass and chart stay put, so long stretches run fully processed.
        if (k % 5 != 0)
        {
            f.set (QuorvaneAudioProcessor::ID_BYPASS, 0.0f);
            f.set (QuorvaneAudioProcessor::ID_CHART_ENABLE, 1.0f);
        }

        const auto n = k % 97 == 0 ? 0 : random.nextInt ({ 1, maxBlock + 1 });
        const auto offset = random.nextInt (signal.getNumSamples() - maxBlock);
        for (int ch = 0; ch < 2; ++ch)
            storage.copyFrom (ch, 0, signal, ch, offset, maxBlock);

        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
        pending = &block;
        pendingHostBypass = (k / 40) % 4 == 1;
        request.store (k, std::memory_order_release);
        spinUntil (done, k);
    }

    audioThread.join();
    const auto seen = RealtimeProbe::counts();

    if (RealtimeProbe::allocationsVisible())
    {
        EXPECT_EQ (seen.allocations, 0);
        EXPECT_EQ (seen.deallocations, 0);
    }
    EXPECT_EQ (seen.locks, 0);

    if (trapped)
        EXPECT_EQ (seen.systemCalls, 0) << "last system call number " << seen.lastSystemCall;
    else
        GTEST_SKIP() << RealtimeProbe::systemCallsUnchecked << "; allocations and locks were checked";
}
