#pragma once

#include "processor/QuorvaneAudioProcessor.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

// What both fuzz targets share: a scratch HOME (on a memory file system where there is one, so the
// saves' flushes cost nothing), the framework started once, and the checks every input must pass.
namespace FuzzSupport
{
    using Values = std::map<juce::String, float>;

    // Sets up HOME and the framework on first use; the targets call it at every input.
    void startOnce();

    // The milliseconds any one call may take: QUORVANE_FUZZ_CALL_MS, else 20 in a plain build and
    // 2000 under the sanitizers (whose slowdown is no property of the code).
    double callBoundMs();

    Values valuesOf (QuorvaneAudioProcessor& processor);

    // Aborts, so that the fuzzer keeps the input, with the message and the two sets of values.
    [[noreturn]] void fail (const char* what, const Values& expected, const Values& actual);

    // Every value finite and inside its parameter's range.
    void checkInRange (QuorvaneAudioProcessor& processor, const char* when);

    void checkSame (const char* what, const Values& expected, const Values& actual);

    // Runs call, and aborts when it took longer than callBoundMs().
    template <typename Call>
    auto timed (const char* what, Call&& call)
    {
        const auto start = std::chrono::steady_clock::now();
        auto result = call();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;

        if (took.count() > callBoundMs())
        {
            std::fprintf (stderr, "%s took %.3f ms, over the bound of %.0f ms\n", what, took.count(), callBoundMs());
            std::abort();
        }

        return result;
    }
}
