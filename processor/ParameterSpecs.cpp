/*
 * Holds the constant parameter table and a linear search over it. Each entry ties an identifier
 * and range to a ChainSettings member pointer, so code can loop over the table and fill the
 * settings without naming any field.
 */
#include "ParameterSpecs.h"

#include <cstring>

namespace
{
    constexpr ParameterSpec number (const char* id, const char* name, float min, float max, float interval,
                                    float skew, float defaultValue, const char* label, float ChainSettings::* field)
    {
        return { id, name, min, max, interval, skew, defaultValue, label, false, field };
    }

    // A switch is stored as a float, 0 or 1, so it fits the same float member pointer as a number.
    constexpr ParameterSpec toggle (const char* id, const char* name, bool defaultValue, float ChainSettings::* field)
    {
        return { id, name, 0.0f, 1.0f, 1.0f, 1.0f, defaultValue ? 1.0f : 0.0f, "", true, field };
    }

    namespace id = ParameterIds;
    using S = ChainSettings;

    // Entries must match ParameterSpecs::count: one too many does not compile, while one too few
    // leaves a last entry with null pointers that find would hand to strcmp. Percentages stay 0 to
    // 100 here, where the engine holds fractions (a drive of 25 against 0.25). A skew below 1
    // gives low values more of the control's travel: with 0.25, the middle of the band limits is
    // 20 + 19980 * 0.5^4, about 1269 Hz.
    constexpr std::array<ParameterSpec, ParameterSpecs::count> specs {
        number (id::threshold, "Threshold", -60.0f, 0.0f, 0.1f, 1.0f, -15.0f, "dB", &S::threshold),
        number (id::ratio, "Ratio", 1.0f, 20.0f, 0.1f, 0.45f, 4.0f, ":1", &S::ratio),
        number (id::attack, "Attack", 0.1f, 200.0f, 0.1f, 0.35f, 10.0f, "ms", &S::attack),
        number (id::release, "Release", 10.0f, 1200.0f, 1.0f, 0.4f, 100.0f, "ms", &S::release),
        number (id::knee, "Knee", 0.0f, 20.0f, 0.1f, 1.0f, 3.0f, "dB", &S::knee),
        number (id::makeup, "Makeup", -12.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB", &S::makeup),
        number (id::mix, "Mix", 0.0f, 100.0f, 0.5f, 1.0f, 100.0f, "%", &S::mix),
        number (id::style, "Circuit Style", 0.0f, 2.0f, 0.001f, 1.0f, 0.0f, "", &S::style),
        toggle (id::styleLock, "Style Snap Lock", false, &S::styleLock),
        toggle (id::autoGain, "Auto Gain", false, &S::autoGain),
        toggle (id::colorEnable, "Color Enable", true, &S::colorEnable),
        number (id::colorDrive, "Color Drive", 0.0f, 100.0f, 0.5f, 1.0f, 25.0f, "%", &S::colorDrive),
        number (id::colorWarmth, "Color Warmth", 0.0f, 100.0f, 0.5f, 1.0f, 50.0f, "%", &S::colorWarmth),
        number (id::colorTone, "Color Tone", -50.0f, 50.0f, 0.5f, 1.0f, 0.0f, "", &S::colorTone),
        number (id::colorImpact, "Color Impact", 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%", &S::colorImpact),
        number (id::bandLow, "Band Low Limit", 20.0f, 20000.0f, 1.0f, 0.25f, 20.0f, "Hz", &S::bandLow),
        number (id::bandHigh, "Band High Limit", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f, "Hz", &S::bandHigh),
        toggle (id::bypass, "Bypass", false, &S::bypass),
        toggle (id::colorDelta, "Color Delta", false, &S::colorDelta),
        toggle (id::chartEnable, "Chart Enable", true, &S::chartEnable),
    };
}

const std::array<ParameterSpec, ParameterSpecs::count>& ParameterSpecs::all() noexcept
{
    return specs;
}

const ParameterSpec* ParameterSpecs::find (const char* id) noexcept
{
    // Compares text, case included, so id must not be null; the returned pointer refers to the
    // constant table and stays valid.
    for (const auto& spec : specs)
        if (std::strcmp (spec.id, id) == 0)
            return &spec;
    return nullptr;
}
