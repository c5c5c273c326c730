#include "FuzzSupport.h"

// The user imports the input as a preset file. A refused file changes nothing; an accepted one
// always saves by every path (host state, user preset, user default, export), and each save loads
// into another instance (the user preset and the user default also into the same one) with the
// same texts, byte for byte, and the same values. Each call stays under the time bound.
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
    const auto textsBefore = StateRoundTrip::textsOf (*processor);
    const auto imported = timed ("importPresetFile", [&] { return presets.importPresetFile (input); });
    checkInRange (*processor, "after the import");

    if (std::getenv ("QUORVANE_FUZZ_VERBOSE") != nullptr)
        std::fprintf (stderr, "  %s\n", imported ? "imported" : "refused");

    if (! imported)
    {
        checkSame ("a refused import changed values", before, valuesOf (*processor));
        checkSameTexts ("a refused import changed the state", textsBefore, StateRoundTrip::textsOf (*processor));
        return 0;
    }

    const auto texts = StateRoundTrip::textsOf (*processor);
    const auto values = valuesOf (*processor);
    checkEverySaveLoadsBack (*processor, *reopened);

    // The user preset and the user default back into the instance that saved them.
    checkLoadsBack (StateRoundTrip::savePaths()[1], *processor, *processor, texts, values);
    checkLoadsBack (StateRoundTrip::savePaths()[2], *processor, *processor, texts, values);
    return 0;
}
