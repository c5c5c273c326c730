#include "FuzzSupport.h"

// The user imports the input as a preset file, saves it as a user preset and loads that again; the
// same through the user default and the host state. A refused file changes nothing; an accepted one
// always saves, and every reload gives exactly the values it loaded. Each call stays under the time
// bound.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace FuzzSupport;
    startOnce();

    static auto* processor = new QuorvaneAudioProcessor();
    static auto* reopened = new QuorvaneAudioProcessor();
    auto& presets = processor->presetManager;

    const auto input = presets.getAppDataDir().getChildFile ("input.xml");
    // The framework deletes the file for empty data; an empty file is an input of its own.
    if (! input.replaceWithData (data, size) || (size == 0 && ! input.create()))
        std::abort();

    presets.loadFactoryPreset (4);
    const auto before = valuesOf (*processor);
    const auto imported = timed ("importPresetFile", [&] { return presets.importPresetFile (input); });
    checkInRange (*processor, "after the import");

    if (std::getenv ("QUORVANE_FUZZ_VERBOSE") != nullptr)
        std::fprintf (stderr, "  %s\n", imported ? "imported" : "refused");

    if (! imported)
    {
        checkSame ("a refused import changed values", before, valuesOf (*processor));
        return 0;
    }

    const auto loaded = valuesOf (*processor);

    if (! timed ("saveUserPreset", [&] { return presets.saveUserPreset ("Fuzz"); }))
        fail ("an accepted import did not save as a user preset", loaded, loaded);

    const auto savedIndex = presets.currentIndex;
    presets.loadFactoryPreset (1);
    if (! timed ("loadUserPreset", [&] { return presets.loadUserPreset (savedIndex); }))
        fail ("the saved user preset did not load", loaded, valuesOf (*processor));
    checkSame ("the saved user preset loaded other values", loaded, valuesOf (*processor));

    timed ("saveUserDefault", [&] { presets.saveUserDefault(); return 0; });
    presets.loadFactoryPreset (2);
    timed ("loadUserDefault", [&] { presets.loadUserDefault(); return 0; });
    if (presets.currentPresetName != "User Default")
        fail ("the saved user default did not load", loaded, valuesOf (*processor));
    checkSame ("the user default loaded other values", loaded, valuesOf (*processor));

    juce::MemoryBlock blob;
    timed ("getStateInformation", [&] { processor->getStateInformation (blob); return 0; });
    timed ("setStateInformation", [&] { reopened->setStateInformation (blob.getData(), (int) blob.getSize()); return 0; });
    checkSame ("the host state restored other values", loaded, valuesOf (*reopened));
    return 0;
}
