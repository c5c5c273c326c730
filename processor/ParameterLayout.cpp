/*
 * Turns the ParameterSpecs table into the parameter objects the value tree owns, and words the
 * circuit style for display. Table order becomes host order, and switches and ranged values take
 * separate paths.
 */
#include "ParameterLayout.h"

#include "ParameterSpecs.h"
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

    // Only the lower circuit's share is rounded and the other is taken from 100, so the pair
    // cannot sum to 99 or 101: 0.25 reads "FET 75% / OPTO 25%".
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

    for (const auto& spec : ParameterSpecs::all())
    {
        // The 1 is JUCE's version hint for the parameter.
        const juce::ParameterID id { spec.id, 1 };

        if (spec.isSwitch)
        {
            params.push_back (std::make_unique<juce::AudioParameterBool> (
                id, spec.name, spec.defaultValue > 0.5f, juce::AudioParameterBoolAttributes()));
            continue;
        }

        auto attributes = juce::AudioParameterFloatAttributes().withLabel (spec.label);
        // Matched by the field it feeds, not by its identifier text.
        if (spec.field == &ChainSettings::style)
            attributes = attributes.withStringFromValueFunction (styleValueToText);

        params.push_back (std::make_unique<juce::AudioParameterFloat> (
            id, spec.name, juce::NormalisableRange<float> (spec.min, spec.max, spec.interval, spec.skew),
            spec.defaultValue, attributes));
    }

    // The layout takes the parameters over from the vector.
    return { params.begin(), params.end() };
}
