/*
 * Turns a table with one row per parameter into the built-in presets, each a map from parameter
 * identifier to value. The PresetManager constructor builds them before it lists the user's files.
 * Nothing here touches apvts: loadFactoryPreset later hands a map to applyPresetMap, which scales
 * each value to 0..1 and notifies the host.
 */
#include "PresetManager.h"

#include "processor/QuorvaneAudioProcessor.h"

namespace
{
    constexpr int numFactoryPresets = 9;

    // Order matters: a name's position is the preset's index and its column in the table.
    // deleteCurrentUserPreset falls back to index 0, whose name is also the initial
    // currentPresetName in the header.
    const char* const presetNames[numFactoryPresets] = {
        "Default (Clean Studio)",
        "Opto Vocal Leveler",
        "Punchy Drum Bus",
        "Master Glue (Hybrid)",
        "Snare Smash & Crack",
        "Warm Tube Bass",
        "Acoustic Guitar Polish",
        "Brickwall Limiter",
        "Analog Saturator"
    };

    // A row with too few values still compiles and gives the last presets 0, so a new preset needs
    // a value in every row.
    struct FactoryRow
    {
        const juce::String& id;
        float values[numFactoryPresets];
    };

    // The tone values were authored on a 0..100 scale whose neutral point is 50 (both presets with
    // the colour stage off hold 50); the parameter runs from -50 to +50 around 0, so they are shifted.
    constexpr float authoredToneCentre = 50.0f;
}

void PresetManager::initFactoryPresets()
{
    using P = QuorvaneAudioProcessor;

    // One row per parameter, one column per preset; "chartEnable" is left to the user.
    const FactoryRow rows[] = {
        { P::ID_THRESHOLD,    { -18, -22, -16, -10, -20, -18, -15, -24, -12 } },
        { P::ID_RATIO,        { 4, 3, 4, 2, 8, 4, 3, 20, 2 } },
        { P::ID_ATTACK,       { 20, 35, 1.5f, 30, 0.8f, 15, 18, 0.2f, 20 } },
        { P::ID_RELEASE,      { 150, 280, 65, 200, 45, 180, 120, 35, 100 } },
        { P::ID_KNEE,         { 3, 6, 2, 5, 1, 4, 4, 0, 3 } },
        { P::ID_MAKEUP,       { 0, 3, 4, 1.5f, 6, 2, 2, 7, 0 } },
        { P::ID_MIX,          { 100, 100, 85, 100, 70, 100, 90, 100, 50 } },
        { P::ID_STYLE,        { 0, 1, 0, 1.5f, 0, 2, 0.5f, 0, 2 } },
        { P::ID_STYLE_LOCK,   { 1, 1, 1, 0, 1, 1, 0, 1, 1 } },
        { P::ID_AUTO_GAIN,    { 0, 1, 0, 1, 0, 1, 0, 1, 0 } },
        { P::ID_COLOR_ENABLE, { 0, 1, 1, 1, 1, 1, 1, 0, 1 } },
        { P::ID_COLOR_DRIVE,  { 20, 35, 55, 25, 70, 65, 30, 10, 85 } },
        { P::ID_COLOR_IMPACT, { 100, 90, 100, 80, 100, 100, 75, 100, 100 } },
        { P::ID_COLOR_WARMTH, { 0, 40, 25, 60, 15, 85, 30, 0, 75 } },
        { P::ID_COLOR_TONE,   { 50, 65, 45, 52, 58, 35, 75, 50, 50 } },
        { P::ID_BAND_LOW,     { 20, 80, 40, 30, 100, 30, 70, 20, 20 } },
        { P::ID_BAND_HIGH,    { 20000, 20000, 20000, 18000, 20000, 8000, 20000, 20000, 20000 } },
        { P::ID_BYPASS,       { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { P::ID_COLOR_DELTA,  { 0, 0, 0, 0, 0, 0, 0, 0, 0 } }
    };

    // Cleared first so that a repeated call rebuilds the list instead of appending a second set.
    factoryPresets.clear();
    factoryPresets.reserve (numFactoryPresets);

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        Preset preset;
        preset.name = presetNames[i];
        preset.isUser = false;

        for (const auto& row : rows)
        {
            // Only the tone row is shifted: "Opto Vocal Leveler" holds 65 and gets +15, "Warm Tube
            // Bass" holds 35 and gets -15.
            const auto offset = row.id == P::ID_COLOR_TONE ? authoredToneCentre : 0.0f;
            preset.values[row.id] = row.values[i] - offset;
        }

        factoryPresets.push_back (std::move (preset));
    }
}
