/*
 * Gives fuzz targets their shared set-up and checks: a scratch home folder with JUCE running in
 * it, a time bound for calls, and comparisons that print the difference and abort, which the
 * fuzzer records as a crash. The round-trip check captures a processor's values and texts, then
 * saves and reloads them along each save path and compares what comes back. Failures don't return
 * to the caller, so code after a check can rely on it having held.
 */
#include "FuzzSupport.h"
#include "processor/ParameterStateXml.h"

#include <cmath>
#include <memory>
#include <unistd.h>

namespace FuzzSupport
{
    // The work sits in the initialiser of a function-local static, so it runs on the first call
    // and later calls only pass over it.
    void startOnce()
    {
        // Never torn down: the fuzzer ends the process from anywhere.
        static const bool started = []
        {
            // fuzz/run names a folder of its own (libFuzzer ends some processes without running
            // destructors, and removes nothing they leave).
            const char* base = std::getenv ("QUORVANE_FUZZ_SCRATCH");
            // An empty variable counts as unset; otherwise the pattern would begin at the root
            // folder.
            if (base == nullptr || *base == 0)
                base = ::access ("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
            // mkdtemp writes the folder's real name over the six Xs, so the pattern has to be a
            // writable string, and afterwards it holds the path used for HOME and for removal.
            std::string pattern = std::string (base) + "/quorvane-fuzz-XXXXXX";
            if (::mkdtemp (pattern.data()) == nullptr || ::setenv ("HOME", pattern.c_str(), 1) != 0)
                std::abort();

            // Removed when the process ends normally (the replay driver); a crashed run leaves it.
            static const struct Remover
            {
                std::string folder;
                ~Remover() { juce::File (folder).deleteRecursively(); }
            } remover { pattern };

            new juce::ScopedJuceInitialiser_GUI();
            return true;
        }();
        (void) started;
    }

    double callBoundMs()
    {
        // Read once, so changing the environment variable after the first call has no effect. When
        // set, it overrides the built-in bounds, which are 100 times larger under AddressSanitizer
        // (2000 against 20).
        static const double bound = []
        {
            if (const auto* text = std::getenv ("QUORVANE_FUZZ_CALL_MS"))
                return std::atof (text);
           #if defined (__SANITIZE_ADDRESS__)
            return 2000.0;
           #elif defined (__has_feature)
            #if __has_feature (address_sanitizer)
            return 2000.0;
            #endif
           #endif
            return 20.0;
        }();
        return bound;
    }

    void fail (const char* what, const Values& expected, const Values& actual)
    {
        std::fprintf (stderr, "%s\n", what);
        // Rows follow the expected ids, and one absent from actual prints as nan. Nine significant
        // digits are enough to tell any two different floats apart.
        for (const auto& [id, value] : expected)
            std::fprintf (stderr, "  %-12s expected %.9g, got %.9g\n", id.toRawUTF8(), (double) value,
                          actual.count (id) > 0 ? (double) actual.at (id) : std::nan (""));
        std::abort();
    }

    void checkInRange (QuorvaneAudioProcessor& processor, const char* when)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                const auto value = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();
                const auto& range = ranged->getNormalisableRange();
                // Both ends of the range are allowed. The raw value is in the parameter's own
                // units, not 0 to 1, so it compares directly with start and end.
                if (! (std::isfinite (value) && value >= range.start && value <= range.end))
                {
                    std::fprintf (stderr, "%s: %s left at %.9g\n", when, ranged->getParameterID().toRawUTF8(), (double) value);
                    std::abort();
                }
            }
    }

    void checkSame (const char* what, const Values& expected, const Values& actual)
    {
        // Compared exactly, with no tolerance: a save must bring back the same floats.
        if (expected != actual)
            fail (what, expected, actual);
    }

    void checkSameTexts (const char* what, const StateRoundTrip::Texts& expected, const StateRoundTrip::Texts& actual)
    {
        const auto difference = StateRoundTrip::differenceBetween (expected, actual);
        if (! difference.empty())
        {
            if (std::getenv ("QUORVANE_FUZZ_VERBOSE") != nullptr)
                for (const auto* texts : { &expected, &actual })
                {
                    std::fprintf (stderr, texts == &expected ? "expected:" : "\ngot:");
                    for (const auto& text : *texts)
                        std::fprintf (stderr, " %s", text.c_str());
                }

            std::fprintf (stderr, "\n%s: %s\n", what, difference.c_str());
            std::abort();
        }
    }

    // The caller takes texts and values before the first save, because from and into may be one
    // instance whose state is overwritten here.
    void checkLoadsBack (const StateRoundTrip::SavePath& path, QuorvaneAudioProcessor& from, QuorvaneAudioProcessor& into,
                         const StateRoundTrip::Texts& texts, const Values& values)
    {
        const auto what = [&] (const char* step) { return std::string (path.name) + " " + step; };
        juce::MemoryBlock blob;

        if (! timed (what ("save").c_str(), [&] { return path.save (from, blob); }))
            fail ((what ("save") + ": nothing was saved").c_str(), values, valuesOf (from));

        // Checked before loading, so an oversized save is reported as such and not as a refused
        // load. No values differ at this point, so the same set is passed twice.
        if (blob.getSize() > (size_t) ParameterStateXml::maximumBytes + 9)
            fail ((what ("save") + ": larger than the reader takes").c_str(), values, values);

        // Back into the instance that saved: a factory preset moves its values in between.
        if (&from == &into)
            from.presetManager.loadFactoryPreset (1);

        if (! timed (what ("load").c_str(), [&] { return path.load (into, blob); }))
            fail ((what ("load") + ": the save was refused").c_str(), values, valuesOf (into));

        checkSame ((what ("load") + ": other values").c_str(), values, valuesOf (into));
        checkSameTexts ((what ("load") + ": other texts").c_str(), texts, StateRoundTrip::textsOf (into));
    }

    // When both arguments are one instance, each path starts from what the previous one loaded;
    // that still matches the captured state, since any difference would have aborted.
    void checkEverySaveLoadsBack (QuorvaneAudioProcessor& from, QuorvaneAudioProcessor& into)
    {
        const auto texts = StateRoundTrip::textsOf (from);
        const auto values = valuesOf (from);

        for (const auto& path : StateRoundTrip::savePaths())
            checkLoadsBack (path, from, into, texts, values);
    }
}
