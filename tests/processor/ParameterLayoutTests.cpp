/*
 * Pins down the parameters an audio processor shows to its host: order, ids, names, defaults,
 * units, value grids, skewed ranges and display text. Several tests build a fresh processor and
 * compare the normalised 0 to 1 value of a parameter with the raw value in real units that the
 * state object holds. Two of the style tests call the text function directly, without a processor.
 * The last test derives a number from each id and checks the order those numbers give.
 */
#include <gtest/gtest.h>

#include "helpers/ProcessorFixture.h"
#include "processor/ParameterLayout.h"
#include "processor/QuorvaneAudioProcessor.h"

namespace
{
    struct Expected
    {
        const char* id;
        const char* name;
        // In the parameter's own units, not normalised, so it is compared after convertFrom0to1.
        float defaultValue;
        const char* label;
        const char* defaultText;
    };

    // Layout order is the parameter index order the host and the processor's pointers rely on.
    const Expected layout[] = {
        { "threshold", "Threshold", -15.0f, "dB", "-15.0" },
        { "ratio", "Ratio", 4.0f, ":1", "4.0" },
        { "attack", "Attack", 10.0f, "ms", "10.0" },
        { "release", "Release", 100.0f, "ms", "100" },
        { "knee", "Knee", 3.0f, "dB", "3.0" },
        { "makeup", "Makeup", 0.0f, "dB", "0.0" },
        { "mix", "Mix", 100.0f, "%", "100.0" },
        { "style", "Circuit Style", 0.0f, "", "FET" },
        { "styleLock", "Style Snap Lock", 0.0f, "", "Off" },
        { "autoGain", "Auto Gain", 0.0f, "", "Off" },
        { "colorEnable", "Color Enable", 1.0f, "", "On" },
        { "colorDrive", "Color Drive", 25.0f, "%", "25.0" },
        { "colorWarmth", "Color Warmth", 50.0f, "%", "50.0" },
        { "colorTone", "Color Tone", 0.0f, "", "0.0" },
        { "colorImpact", "Color Impact", 100.0f, "%", "100" },
        { "bandLow", "Band Low Limit", 20.0f, "Hz", "20" },
        { "bandHigh", "Band High Limit", 20000.0f, "Hz", "20000" },
        { "bypass", "Bypass", 0.0f, "", "Off" },
        { "colorDelta", "Color Delta", 0.0f, "", "Off" },
        { "chartEnable", "Chart Enable", 1.0f, "", "On" },
    };

    // The host number a parameter is published under: the 32-bit string hash, top bit cleared.
    juce::uint32 hostNumber (const juce::String& id)
    {
        // Unsigned arithmetic matters here: longer ids overflow 32 bits, and the wrap-around is
        // part of the result. Clearing the top bit afterwards keeps the number within 0 to
        // 0x7fffffff.
        juce::uint32 h = 0;
        for (auto p = id.getCharPointer(); ! p.isEmpty(); ++p)
            h = 31 * h + (juce::uint32) *p;
        return h & 0x7fffffffu;
    }

    // Looks a parameter up by id for tests that need its conversions. The id must exist in the
    // layout, because the result is returned as a reference.
    juce::RangedAudioParameter& param (QuorvaneAudioProcessor& p, const juce::String& id)
    {
        auto* result = p.apvts.getParameter (id);
        EXPECT_NE (result, nullptr) << id;
        return *result;
    }

}

TEST (ParameterLayout, FreshProcessorPublishesTwentyParametersInLayoutOrderWithDefaults)
{
    QuorvaneAudioProcessor p;
    const auto& params = p.getParameters();
    // Stops the test on a wrong count, since the loop below indexes both the list and the table up
    // to 19.
    ASSERT_EQ (params.size(), 20);

    for (int i = 0; i < 20; ++i)
    {
        const auto& e = layout[i];
        auto* prm = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (prm, nullptr);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (prm->getParameterID(), e.id);
        EXPECT_EQ (prm->getName (100), e.name);
        EXPECT_EQ (prm->getLabel(), e.label);
        EXPECT_FLOAT_EQ (prm->convertFrom0to1 (prm->getValue()), e.defaultValue);
        EXPECT_EQ (prm->getCurrentValueAsText(), e.defaultText);
        EXPECT_TRUE (prm->isAutomatable());
        EXPECT_FALSE (prm->isMetaParameter());
        // The tolerance scales with the default: 0.02 for 20000 Hz, but nothing at all for a
        // default of 0, which must match exactly.
        EXPECT_NEAR (p.apvts.getRawParameterValue (e.id)->load(), e.defaultValue, 1.0e-6f * std::abs (e.defaultValue));
    }
}

TEST (ParameterLayout, IdentifierConstantsSpellTheStoredNames)
{
    using P = QuorvaneAudioProcessor;
    // Paired by index with the texts below. This order is not the layout order: colorImpact comes
    // next to last here but follows colorTone in the layout, so a new entry must go at the same
    // place in both arrays.
    const juce::String ids[] = { P::ID_THRESHOLD, P::ID_RATIO, P::ID_ATTACK, P::ID_RELEASE, P::ID_KNEE,
                                 P::ID_MAKEUP, P::ID_MIX, P::ID_STYLE, P::ID_STYLE_LOCK, P::ID_AUTO_GAIN,
                                 P::ID_COLOR_ENABLE, P::ID_COLOR_DRIVE, P::ID_COLOR_WARMTH, P::ID_COLOR_TONE,
                                 P::ID_BAND_LOW, P::ID_BAND_HIGH, P::ID_BYPASS, P::ID_COLOR_DELTA,
                                 P::ID_COLOR_IMPACT, P::ID_CHART_ENABLE };
    const char* texts[] = { "threshold", "ratio", "attack", "release", "knee", "makeup", "mix", "style",
                            "styleLock", "autoGain", "colorEnable", "colorDrive", "colorWarmth", "colorTone",
                            "bandLow", "bandHigh", "bypass", "colorDelta", "colorImpact", "chartEnable" };

    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ (ids[i], texts[i]);
}

TEST (ParameterLayout, ValuesAreClampedAndSnappedToTheirGrid)
{
    QuorvaneAudioProcessor p;

    // Out-of-range values go to the nearest end, as with bandLow 5 to 20. Values in range go to
    // the nearest grid point: for mix, 33.3 is 0.2 away from 33.5 but 0.3 away from 33.0, so 33.5
    // is stored.
    struct Case { const char* id; float set; float stored; } cases[] = {
        { "ratio", 4.04f, 4.0f },
        { "attack", 0.04f, 0.1f },
        { "bandLow", 5.0f, 20.0f },
        { "threshold", -70.0f, -60.0f },
        { "threshold", -15.34f, -15.3f },
        { "mix", 33.3f, 33.5f },
        { "colorImpact", 250.0f, 200.0f },
        { "colorTone", -12.3f, -12.5f },
        { "release", 99.6f, 100.0f },
        { "style", 1.2345f, 1.235f },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture::setParameter (p, c.id, c.set);
        EXPECT_NEAR (p.apvts.getRawParameterValue (c.id)->load(), c.stored, 1.0e-4f) << c.id << " set " << c.set;
    }

    auto& bypass = param (p, "bypass");
    // The normalised value is only required to read as on, at 0.5 or more, while the raw value
    // must be exactly 1.0 rather than the 0.7 that was set.
    bypass.setValueNotifyingHost (0.7f);
    EXPECT_TRUE (bypass.getValue() >= 0.5f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("bypass")->load(), 1.0f);
}

TEST (ParameterLayout, SkewGivesTheLowerRangeMoreTravel)
{
    QuorvaneAudioProcessor p;
    // The expected position is ((value - low) / (high - low)) raised to the skew. Ratio 4 in the
    // range 1 to 20 gives (3 / 19) ^ 0.45, about 0.44, where a linear range would give 0.16.
    // Threshold is the linear case: -30 sits halfway between -60 and 0.
    struct Case { const char* id; float value; float position; } cases[] = {
        { "ratio", 4.0f, std::pow (3.0f / 19.0f, 0.45f) },
        { "attack", 10.0f, std::pow ((10.0f - 0.1f) / 199.9f, 0.35f) },
        { "release", 100.0f, std::pow (90.0f / 1190.0f, 0.4f) },
        { "bandHigh", 1000.0f, std::pow (980.0f / 19980.0f, 0.25f) },
        { "threshold", -30.0f, 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (param (p, c.id).convertTo0to1 (c.value), c.position, 1.0e-5f) << c.id;
}

TEST (StyleText, NamesThePureCircuitsAndTheBlendOfNeighbours)
{
    // The blend starts at exactly 0.02 above a whole number and ends just before 0.98, so 0.02 is
    // a blend but 0.98 is already pure. In between, the fraction is the weight of the second
    // circuit: 1.25 gives 75% and 25%.
    struct Case { float value; const char* text; } cases[] = {
        { 0.0f, "FET" },
        { 0.019f, "FET" },
        { 0.020f, "FET 98% / OPTO 2%" },
        { 0.3f, "FET 70% / OPTO 30%" },
        { 0.5f, "FET 50% / OPTO 50%" },
        { 0.979f, "FET 2% / OPTO 98%" },
        { 0.98f, "OPTO" },
        { 1.0f, "OPTO" },
        { 1.019f, "OPTO" },
        { 1.02f, "OPTO 98% / TUBE 2%" },
        { 1.25f, "OPTO 75% / TUBE 25%" },
        { 1.979f, "OPTO 2% / TUBE 98%" },
        { 1.98f, "TUBE" },
        { 2.0f, "TUBE" },
    };

    // Values as the parameter holds them: snapped to its 0.001 grid in single precision.
    const juce::NormalisableRange<float> grid (0.0f, 2.0f, 0.001f);

    // The second argument is 2 here and 0 in the next test, yet the full text is expected from
    // both, so it must not shorten the result.
    for (const auto& c : cases)
        EXPECT_EQ (styleValueToText (grid.snapToLegalValue (c.value), 2), c.text) << c.value;
}

TEST (StyleText, EveryGridStepNamesWeightsThatSumToAHundred)
{
    // Covers both ends of the range, 2001 values in all. Rounding each weight on its own could
    // break the sum: 87.5 and 12.5 would both round up and give 101.
    for (int step = 0; step <= 2000; ++step)
    {
        const auto value = juce::NormalisableRange<float> (0.0f, 2.0f, 0.001f).snapToLegalValue ((float) step * 0.001f);
        const auto text = styleValueToText (value, 0);

        if (text.contains ("/"))
        {
            // In "FET 98% / OPTO 2%" the first number follows the first space and the second
            // follows the last space; each ends at the next percent sign.
            const auto first = text.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("%", false, false).getIntValue();
            const auto second = text.fromLastOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("%", false, false).getIntValue();
            EXPECT_EQ (first + second, 100) << text;
            EXPECT_GT (first, 0) << text;
            EXPECT_GT (second, 0) << text;
        }
        else
        {
            EXPECT_TRUE (text == "FET" || text == "OPTO" || text == "TUBE") << text;
        }
    }
}

TEST (StyleText, HostDisplayUsesStyleTextAndTypedFetReadsAsZero)
{
    QuorvaneAudioProcessor p;
    auto& style = param (p, "style");
    style.setValueNotifyingHost (style.convertTo0to1 (1.25f));
    EXPECT_EQ (style.getCurrentValueAsText(), "OPTO 75% / TUBE 25%");

    // getValueForText returns a normalised value, so it is converted back before the comparison
    // with 0 and passed to getText as it is.
    const auto fromText = style.getValueForText ("FET");
    EXPECT_EQ (style.convertFrom0to1 (fromText), 0.0f);
    EXPECT_EQ (style.getText (fromText, 0), "FET");
}

TEST (HostNumbers, HashOfIdentifiersGivesThePublishedNumbersAndOrder)
{
    // Worked through for "mix", with character codes 109, 105 and 120: (109 * 31 + 105) * 31 + 120
    // = 108124.
    EXPECT_EQ (hostNumber ("mix"), 108124u);
    EXPECT_EQ (hostNumber ("threshold"), 602006635u);

    QuorvaneAudioProcessor p;
    std::vector<std::pair<juce::uint32, juce::String>> sorted;
    for (auto* prm : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (prm);
        sorted.emplace_back (hostNumber (ranged->getParameterID()), ranged->getName (100));
    }
    // Ascending by number alone; equal numbers would keep their layout order. Changing an id
    // changes its number and can move the parameter in the list below, while a new display name
    // only changes the text.
    std::stable_sort (sorted.begin(), sorted.end(), [] (auto& a, auto& b) { return a.first < b.first; });

    const char* hostOrder[] = { "Mix", "Knee", "Ratio", "Circuit Style", "Band High Limit", "Color Enable",
                                "Threshold", "Color Impact", "Attack", "Bypass", "Chart Enable", "Makeup",
                                "Color Warmth", "Release", "Color Delta", "Color Drive", "Auto Gain",
                                "Style Snap Lock", "Band Low Limit", "Color Tone" };
    ASSERT_EQ (sorted.size(), 20u);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ (sorted[i].second, hostOrder[i]) << i;
}
