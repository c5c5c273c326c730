#pragma once

#include "ChainSettings.h"

#include <array>
#include <cstddef>

// The plug-in's parameters in host order: identifier, name, range, default and the ChainSettings
// field each one feeds. The one table the parameter tree is built from, and that GUI-free drivers
// of the chain use to read a value the way the tree would store it.
struct ParameterSpec
{
    const char* id;
    const char* name;
    float min, max, interval, skew, defaultValue;
    const char* label;
    bool isSwitch; // on or off; the range is then 0 to 1 in steps of 1
    float ChainSettings::* field;
};

namespace ParameterIds
{
    inline constexpr const char* threshold = "threshold";
    inline constexpr const char* ratio = "ratio";
    inline constexpr const char* attack = "attack";
    inline constexpr const char* release = "release";
    inline constexpr const char* knee = "knee";
    inline constexpr const char* makeup = "makeup";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* style = "style";
    inline constexpr const char* styleLock = "styleLock";
    inline constexpr const char* autoGain = "autoGain";
    inline constexpr const char* colorEnable = "colorEnable";
    inline constexpr const char* colorDrive = "colorDrive";
    inline constexpr const char* colorWarmth = "colorWarmth";
    inline constexpr const char* colorTone = "colorTone";
    inline constexpr const char* colorImpact = "colorImpact";
    inline constexpr const char* bandLow = "bandLow";
    inline constexpr const char* bandHigh = "bandHigh";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* colorDelta = "colorDelta";
    inline constexpr const char* chartEnable = "chartEnable";
}

namespace ParameterSpecs
{
    inline constexpr std::size_t count = 20;

    const std::array<ParameterSpec, count>& all() noexcept;

    // The entry with this identifier, or null.
    const ParameterSpec* find (const char* id) noexcept;
}
