#pragma once

#include "processor/QuorvaneAudioProcessor.h"
#include "tests/helpers/StateRoundTrip.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

// What both fuzz targets share: a scratch HOME (on a memory file system where there is one, so the
// saves' flushes cost nothing), the framework started once, and the checks every input must pass.
namespace FuzzSupport
{
    using StateRoundTrip::Values;
    using StateRoundTrip::valuesOf;

    // Sets up HOME and the framework on first use; the targets call it at every input.
    void startOnce();

    // The milliseconds any one call may take: QUORVANE_FUZZ_CALL_MS, else 20 in a plain build and
    // 2000 under the sanitizers (whose slowdown is no property of the code).
    double callBoundMs();

    // Aborts, so that the fuzzer keeps the input, with the message and the two sets of values.
    [[noreturn]] void fail (const char* what, const Values& expected, const Values& actual);

    // Every value finite and inside its parameter's range.
    void checkInRange (QuorvaneAudioProcessor& processor, const char* when);

    void checkSame (const char* what, const Values& expected, const Values& actual);

    // Aborts when the texts differ (every tag name, attribute name and value, byte for byte).
    void checkSameTexts (const char* what, const StateRoundTrip::Texts& expected, const StateRoundTrip::Texts& actual);

    // Saves the state of `from` one way, loads the save into `into` and aborts unless it saved and
    // loaded and `into` then holds exactly the texts and values given. When `into` is `from`, a
    // factory preset moves its values between the save and the load. Each call is timed.
    void checkLoadsBack (const StateRoundTrip::SavePath& path, QuorvaneAudioProcessor& from, QuorvaneAudioProcessor& into,
                         const StateRoundTrip::Texts& texts, const Values& values);

    // The same for all four ways: host state, user preset, user default and export.
    void checkEverySaveLoadsBack (QuorvaneAudioProcessor& from, QuorvaneAudioProcessor& into);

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
