#include <juce_events/juce_events.h>

#include "processor/ParameterStateXml.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

// Times what a host and a user do with one state document: import it as a preset file, save the
// project (getStateInformation), save a user preset, load that preset again, and reopen the project
// (setStateInformation into a new instance). Run on its own, pinned to one core:
//   taskset -c 6 build-test/bench/QuorvaneStateBench [repetitions [hostile repetitions [--hostile-only]]]
// It prints milliseconds (medians) per document, with a genuine 20-parameter state as the
// reference measured in the same run. The last line names the slowest accepted document: the
// largest of each shape the reader takes, filled up to the size bound with a comment, text
// between elements or blanks (dropped at the load, but read).
namespace
{
    using Clock = std::chrono::steady_clock;

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }

    // A scratch HOME, so the bench never touches the user's own presets.
    struct ScratchHome
    {
        ScratchHome()
        {
            char pattern[] = "/tmp/quorvane-bench-XXXXXX";
            if (const auto* created = ::mkdtemp (pattern))
                folder = juce::File (juce::String (created));
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScratchHome()
        {
            if (folder.getFullPathName().startsWith ("/tmp/quorvane-bench-"))
                folder.deleteRecursively();
        }

        juce::File folder;
    };

    std::string base36 (int i)
    {
        std::string s;
        do { s.insert (s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[i % 36]); i /= 36; } while (i > 0);
        return s;
    }

    const char* const header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // One PARAM element with 45,000 attributes: under the size bound, and no check of the reader
    // but the attribute bound stops it.
    std::string hostileDocument()
    {
        std::string s = std::string (header) + "<Parameters>\n  <PARAM id=\"threshold\" value=\"-20.0\"";
        for (int i = 0; i < 45000; ++i)
            s += " a" + base36 (i) + "=\"1\"";
        return s + "/>\n</Parameters>\n";
    }

    // Character references in one value: the parser appends each on its own, copying the value.
    std::string referencesDocument (int numReferences, int padding)
    {
        const auto each = (size_t) (padding / std::max (1, numReferences));
        std::string s = "<Parameters><PARAM id=\"threshold\" value=\"-20.0\" note=\"";
        for (int i = 0; i < numReferences; ++i)
            s += std::string (each, 'v') + "&#65;";
        return s + "\"/></Parameters>";
    }

    // A DTD whose parameter-entity tokens the parser expands one by one, each with a search of
    // all the others, once the document refers to an entity it does not know.
    std::string dtdDocument (int numTokens)
    {
        std::string s = "<!DOCTYPE Parameters [ ";
        for (int i = 0; i < numTokens; ++i)
            s += "%a; ";
        return s + "]><Parameters><PARAM id=\"threshold\" value=\"-20.0\" note=\"&x;\"/></Parameters>";
    }

    // 960 attributes with 128-byte names alike but for their ends and 900-byte values (990,780
    // bytes): taken by readers with no bound on names and values together, and slow to load.
    std::string longAttributesDocument()
    {
        std::string s = "<Parameters><PARAM id=\"threshold\" value=\"-40\"";
        for (int i = 0; i < 960; ++i)
        {
            auto end = std::to_string (i);
            s += " " + std::string (128 - end.size(), 'n') + end + "=\"" + std::string (900, 'v') + "\"";
        }
        return s + "/></Parameters>";
    }

    std::string genuineDocument()
    {
        QuorvaneAudioProcessor p;
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
    }

    // The largest documents of a few shapes that are still accepted, each grown by `padding`:
    //  - attributes: one element carrying as many attributes as the reader takes, long names and values
    //  - elements:   as many PARAM children as the reader takes, each with a long value
    //  - value:      one attribute value as long as the reader takes
    using Shape = std::function<std::string (int padding)>;

    // Names as long as the reader takes them, all alike up to their last characters: the slowest
    // to pool.
    std::string attributesShape (int numAttributes, int padding)
    {
        const auto each = padding / std::max (1, numAttributes);
        const auto nameLength = std::min (each / 2, 120);
        std::string s = "<Parameters><PARAM id=\"threshold\" value=\"-20.0\"";
        for (int i = 0; i < numAttributes; ++i)
            s += " n" + std::string ((size_t) nameLength, 'n') + base36 (i) + "=\"" + std::string ((size_t) (each - nameLength), 'v') + "\"";
        return s + "/></Parameters>";
    }

    std::string elementsShape (int numChildren, int padding)
    {
        const auto each = padding / std::max (1, numChildren);
        std::string s = "<Parameters>";
        for (int i = 0; i < numChildren; ++i)
            s += "<PARAM id=\"x" + base36 (i) + "\" value=\"1\" note=\"" + std::string ((size_t) each, 'v') + "\"/>";
        return s + "<PARAM id=\"threshold\" value=\"-20.0\"/></Parameters>";
    }

    // As many names of the longest length the reader takes as the bound on names and values allows
    // (padding is the bytes they take), alike but for their last characters.
    std::string longNamesShape (int padding)
    {
        const auto nameLength = (size_t) ParameterStateXml::maximumNameBytes;
        std::string s = "<Parameters><PARAM id=\"threshold\" value=\"-40.0\"";
        for (int i = 0; i < padding / (int) nameLength; ++i)
        {
            const auto end = base36 (i);
            s += " " + std::string (nameLength - end.size(), 'n') + end + "=\"\"";
        }
        return s + "/></Parameters>";
    }

    std::string valueShape (int padding)
    {
        return "<Parameters><PARAM id=\"threshold\" value=\"-20.0\" note=\"" + std::string ((size_t) padding, 'v') + "\"/></Parameters>";
    }

    struct Timings
    {
        std::vector<double> import, hostSave, presetSave, load, reopen;
        bool accepted = false, presetSaved = false, presetLoaded = false;
        size_t blobBytes = 0;
    };

    void runOnce (const std::string& text, const juce::File& folder, Timings& t)
    {
        const auto file = folder.getChildFile ("document.xml");
        file.replaceWithData (text.data(), text.size());

        QuorvaneAudioProcessor p;
        auto start = Clock::now();
        t.accepted = p.presetManager.importPresetFile (file);
        t.import.push_back (msSince (start));

        juce::MemoryBlock blob;
        start = Clock::now();
        p.getStateInformation (blob);
        t.hostSave.push_back (msSince (start));
        t.blobBytes = blob.getSize();

        start = Clock::now();
        t.presetSaved = p.presetManager.saveUserPreset ("Bench");
        t.presetSave.push_back (msSince (start));

        const auto savedIndex = p.presetManager.currentIndex;
        p.presetManager.loadFactoryPreset (1);
        start = Clock::now();
        t.presetLoaded = t.presetSaved && p.presetManager.loadUserPreset (savedIndex);
        t.load.push_back (msSince (start));

        QuorvaneAudioProcessor reopened;
        start = Clock::now();
        reopened.setStateInformation (blob.getData(), (int) blob.getSize());
        t.reopen.push_back (msSince (start));
    }

    // The slowest of a document's operations (medians), in ms.
    double report (const std::string& name, const std::string& text, const juce::File& folder, int repetitions)
    {
        Timings t;
        for (int i = 0; i < repetitions; ++i)
            runOnce (text, folder, t);

        std::printf ("%-58s %8zu bytes  %-8s import %7.3f  host save %7.3f  preset save %7.3f (%s)  load %7.3f (%s)  reopen %7.3f ms  blob %zu bytes\n",
                     name.c_str(), text.size(), t.accepted ? "accepted" : "refused", median (t.import), median (t.hostSave),
                     median (t.presetSave), t.presetSaved ? "written" : "refused", median (t.load),
                     t.presetLoaded ? "loaded" : "refused", median (t.reopen), t.blobBytes);
        std::fflush (stdout);
        return std::max ({ median (t.import), median (t.hostSave), median (t.presetSave), median (t.load), median (t.reopen) });
    }

    // The document filled up to the size bound just before its root's closing tag.
    enum class Filler { comment, text, blanks };

    std::string filled (std::string document, Filler filler)
    {
        const auto close = document.rfind ("</");
        const auto room = (size_t) ParameterStateXml::maximumBytes - document.size();
        switch (filler)
        {
            case Filler::comment: document.insert (close, "<!--" + std::string (room - 7, 'c') + "-->"); break;
            case Filler::text:    document.insert (close, std::string (room, 't')); break;
            case Filler::blanks:  document.insert (close, std::string (room, ' ')); break;
        }
        return document;
    }

    // The largest padding the reader still takes for a shape (it is taken at 0).
    int largestAccepted (const Shape& shape, const juce::File& folder)
    {
        const auto file = folder.getChildFile ("probe.xml");
        QuorvaneAudioProcessor p;
        auto accepts = [&] (int padding)
        {
            const auto text = shape (padding);
            file.replaceWithData (text.data(), text.size());
            return p.presetManager.loadStateFromXmlFile (file);
        };

        int low = 0, high = 2 * 1024 * 1024;
        if (accepts (high))
            return high;
        while (high - low > 1)
        {
            const auto mid = low + (high - low) / 2;
            (accepts (mid) ? low : high) = mid;
        }
        return low;
    }

    int mostAccepted (const std::function<std::string (int)>& withCount, const juce::File& folder, int upTo)
    {
        const auto file = folder.getChildFile ("probe.xml");
        QuorvaneAudioProcessor p;
        int low = 0, high = upTo;
        while (high - low > 1)
        {
            const auto mid = low + (high - low) / 2;
            const auto text = withCount (mid);
            file.replaceWithData (text.data(), text.size());
            (p.presetManager.loadStateFromXmlFile (file) ? low : high) = mid;
        }
        return low;
    }
}

int main (int argc, char** argv)
{
    ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto repetitions = argc > 1 ? std::max (1, std::atoi (argv[1])) : 9;
    const auto hostileRepetitions = argc > 2 ? std::max (1, std::atoi (argv[2])) : 1;
    const auto folder = home.folder;

    report ("genuine state (reference)", genuineDocument(), folder, repetitions);
    report ("hostile: 45,000 attributes", hostileDocument(), folder, hostileRepetitions);
    report ("hostile: 100,000 references", referencesDocument (100000, 0), folder, hostileRepetitions);
    report ("hostile: DTD, 20,000 tokens", dtdDocument (20000), folder, hostileRepetitions);
    report ("960 attributes, 128-byte names, 900-byte values", longAttributesDocument(), folder, hostileRepetitions);

    if (argc > 3 && juce::String (argv[3]) == "--hostile-only")
        return 0;

    // Largest accepted documents: first the most attributes and children the reader takes, then
    // the longest padding with that many.
    const auto numAttributes = mostAccepted ([] (int n) { return attributesShape (n, 0); }, folder, 100001);
    const auto numChildren = mostAccepted ([] (int n) { return elementsShape (n, 0); }, folder, 100001);
    const auto numReferences = mostAccepted ([] (int n) { return referencesDocument (n, 0); }, folder, 200001);
    std::printf ("most accepted: attributes on one element %d (+2 on it: id, value), children %d (+1), references %d\n",
                 numAttributes, numChildren, numReferences);

    const Shape shapes[] = {
        [numAttributes] (int padding) { return attributesShape (numAttributes, padding); },
        [numChildren] (int padding) { return elementsShape (numChildren, padding); },
        valueShape,
        longNamesShape,
        [numReferences] (int padding) { return referencesDocument (numReferences, padding); },
    };
    const char* const names[] = { "largest: most attributes", "largest: most children", "largest: one long value", "largest: longest names",
                                  "largest: most references" };

    const std::pair<Filler, const char*> fillers[] = { { Filler::comment, "comment" }, { Filler::text, "text" }, { Filler::blanks, "blanks" } };
    double slowest = 0.0;
    std::string slowestName;

    for (size_t i = 0; i < std::size (shapes); ++i)
    {
        const auto document = shapes[i] (largestAccepted (shapes[i], folder));
        report (names[i], document, folder, repetitions);

        for (const auto& [filler, fillerName] : fillers)
        {
            const auto name = std::string (names[i]) + ", " + fillerName + " to the size bound";
            if (const auto ms = report (name, filled (document, filler), folder, repetitions); ms > slowest)
                std::tie (slowest, slowestName) = std::tie (ms, name);
        }
    }

    std::printf ("slowest accepted document: %s, %.3f ms (its slowest operation)\n", slowestName.c_str(), slowest);
    return 0;
}
