#include "ParameterLayout.h"

#include "QuorvaneAudioProcessor.h"

#include <cmath>

juce::String styleValueToText (float x, int)
{
    if (x <= 0.02f)
        return "FET";

    if (std::abs (x - 1.0f) <= 0.02f)
        return "OPTO";

    if (x >= 1.98f)
        return "TUBE";

    if (x < 1.0f)
    {
        const auto n = (int) std::round ((1.0f - x) * 100.0f);
        return "FET " + juce::String (n) + "% / OPTO " + juce::String (100 - n) + "%";
    }

    const auto n = (int) std::round ((2.0f - x) * 100.0f);
    return "OPTO " + juce::String (n) + "% / TUBE " + juce::String (100 - n) + "%";
}

juce::AudioProcessorValueTreeState::ParameterLayout QuorvaneAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    auto addFloat = [&params] (const juce::String& id, const juce::String& name, float min, float max,
                               float interval, float skew, float defaultValue, const juce::String& label)
    {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (min, max, interval, skew),
            defaultValue, juce::AudioParameterFloatAttributes().withLabel (label)));
    };

    auto addBool = [&params] (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterBool> (
            juce::ParameterID { id, 1 }, name, defaultValue, juce::AudioParameterBoolAttributes()));
    };

    addFloat (ID_THRESHOLD, "Threshold", -60.0f, 0.0f, 0.1f, 1.0f, -15.0f, "dB");
    addFloat (ID_RATIO, "Ratio", 1.0f, 20.0f, 0.1f, 0.45f, 4.0f, ":1");
    addFloat (ID_ATTACK, "Attack", 0.1f, 200.0f, 0.1f, 0.35f, 10.0f, "ms");
    addFloat (ID_RELEASE, "Release", 10.0f, 1200.0f, 1.0f, 0.4f, 100.0f, "ms");
    addFloat (ID_KNEE, "Knee", 0.0f, 20.0f, 0.1f, 1.0f, 3.0f, "dB");
    addFloat (ID_MAKEUP, "Makeup", -12.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB");
    addFloat (ID_MIX, "Mix", 0.0f, 100.0f, 0.5f, 1.0f, 100.0f, "%");

    params.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ID_STYLE, 1 }, "Circuit Style", juce::NormalisableRange<float> (0.0f, 2.0f, 0.001f, 1.0f),
        0.0f, juce::AudioParameterFloatAttributes().withStringFromValueFunction (styleValueToText)));

    addBool (ID_STYLE_LOCK, "Style Snap Lock", false);
    addBool (ID_AUTO_GAIN, "Auto Gain", false);
    addBool (ID_COLOR_ENABLE, "Color Enable", true);
    addFloat (ID_COLOR_DRIVE, "Color Drive", 0.0f, 100.0f, 0.5f, 1.0f, 25.0f, "%");
    addFloat (ID_COLOR_WARMTH, "Color Warmth", 0.0f, 100.0f, 0.5f, 1.0f, 50.0f, "%");
    addFloat (ID_COLOR_TONE, "Color Tone", -50.0f, 50.0f, 0.5f, 1.0f, 0.0f, "");
    addFloat (ID_COLOR_IMPACT, "Color Impact", 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%");
    addFloat (ID_BAND_LOW, "Band Low Limit", 20.0f, 20000.0f, 1.0f, 0.25f, 20.0f, "Hz");
    addFloat (ID_BAND_HIGH, "Band High Limit", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f, "Hz");
    addBool (ID_BYPASS, "Bypass", false);
    addBool (ID_COLOR_DELTA, "Color Delta", false);
    addBool (ID_CHART_ENABLE, "Chart Enable", true);

    return { params.begin(), params.end() };
}
