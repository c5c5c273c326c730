/*
 * Checks the nine built-in presets from three sides: the list itself, the parameter values left
 * after a load, and the gestures a processor listener sees. A preset index ties the data together,
 * since it picks the entry in factoryNames, the column in expectedRows and the argument of
 * loadFactoryPreset, so all three must keep the same order. Results are read back through the
 * fixture as parameter values and as the current name, index and user flag.
 */
#include "PresetFixture.h"

#include <functional>
#include <set>

namespace
{
    const char* const factoryNames[] = {
        "Default (Clean Studio)", "Opto Vocal Leveler", "Punchy Drum Bus", "Master Glue (Hybrid)",
        "Snare Smash & Crack", "Warm Tube Bass", "Acoustic Guitar Polish", "Brickwall Limiter", "Analog Saturator"
    };

    // What each preset leaves in the parameters, read back in their own units. The tone row is the
    // parameter's -50..+50 scale: the presets' authored tones (50, 65, 45, 52, 58, 35, 75, 50, 50)
    // minus their neutral point 50.
    struct Expected { const char* id; float values[9]; };

    // One row per parameter that a factory preset sets, 19 in all, with column n holding the value
    // for preset n. Loading preset 2, for example, must leave threshold at -16 and colorTone at 45
    // - 50 = -5. A new preset needs a further column in each row and a name in factoryNames.
    const Expected expectedRows[] = {
        { "threshold",   { -18, -22, -16, -10, -20, -18, -15, -24, -12 } },
        { "ratio",       { 4, 3, 4, 2, 8, 4, 3, 20, 2 } },
        { "attack",      { 20, 35, 1.5f, 30, 0.8f, 15, 18, 0.2f, 20 } },
        { "release",     { 150, 280, 65, 200, 45, 180, 120, 35, 100 } },
        { "knee",        { 3, 6, 2, 5, 1, 4, 4, 0, 3 } },
        { "makeup",      { 0, 3, 4, 1.5f, 6, 2, 2, 7, 0 } },
        { "mix",         { 100, 100, 85, 100, 70, 100, 90, 100, 50 } },
        { "style",       { 0, 1, 0, 1.5f, 0, 2, 0.5f, 0, 2 } },
        { "styleLock",   { 1, 1, 1, 0, 1, 1, 0, 1, 1 } },
        { "autoGain",    { 0, 1, 0, 1, 0, 1, 0, 1, 0 } },
        { "colorEnable", { 0, 1, 1, 1, 1, 1, 1, 0, 1 } },
        { "colorDrive",  { 20, 35, 55, 25, 70, 65, 30, 10, 85 } },
        { "colorImpact", { 100, 90, 100, 80, 100, 100, 75, 100, 100 } },
        { "colorWarmth", { 0, 40, 25, 60, 15, 85, 30, 0, 75 } },
        { "colorTone",   { 0, 15, -5, 2, 8, -15, 25, 0, 0 } },
        { "bandLow",     { 20, 80, 40, 30, 100, 30, 70, 20, 20 } },
        { "bandHigh",    { 20000, 20000, 20000, 18000, 20000, 8000, 20000, 20000, 20000 } },
        { "bypass",      { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "colorDelta",  { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };

    // Values far from every preset, so that a parameter a preset forgot to set shows up.
    void scramble (std::function<void (const juce::String&, float)> set)
    {
        for (auto [id, v] : std::initializer_list<std::pair<const char*, float>> {
                 { "threshold", -55 }, { "ratio", 11 }, { "attack", 150 }, { "release", 900 }, { "knee", 17 },
                 { "makeup", -11 }, { "mix", 3 }, { "style", 1.234f }, { "styleLock", 0 }, { "autoGain", 0 },
                 { "colorEnable", 0 }, { "colorDrive", 99 }, { "colorImpact", 190 }, { "colorWarmth", 99 },
                 { "colorTone", -40 }, { "bandLow", 5000 }, { "bandHigh", 6000 }, { "bypass", 1 }, { "colorDelta", 1 } })
            set (id, v);
    }
}

TEST_F (PresetFixture, FactoryListHoldsTheNinePresetsInMenuOrder)
{
    const auto& factory = presets().factoryPresets;
    // Asserted rather than expected, because the loop below indexes the nine-entry factoryNames up
    // to the list's size and would run past its end on a longer list.
    ASSERT_EQ (factory.size(), 9u);

    for (size_t i = 0; i < factory.size(); ++i)
    {
        SCOPED_TRACE (factoryNames[i]);
        EXPECT_EQ (factory[i].name, factoryNames[i]);
        EXPECT_EQ (factory[i].values.size(), 19u);
        EXPECT_EQ (factory[i].values.count ("chartEnable"), 0u);
        EXPECT_FALSE (factory[i].isUser);
        EXPECT_EQ (factory[i].file, juce::File());
    }
}

TEST_F (PresetFixture, EveryFactoryPresetSetsEachOfItsParametersExactly)
{
    for (int preset = 0; preset < 9; ++preset)
    {
        SCOPED_TRACE (factoryNames[preset]);
        // Scrambled before each preset, not once, since neighbours share values: bandHigh is 20000
        // in presets 0, 1 and 2, so a preset that skipped it could otherwise pass on what the one
        // before had left.
        scramble ([this] (const juce::String& id, float v) { set (id, v); });

        presets().loadFactoryPreset (preset);

        for (const auto& row : expectedRows)
            EXPECT_NEAR (value (row.id), row.values[preset], 1.0e-4f) << row.id;

        EXPECT_EQ (current(), (CurrentPreset { factoryNames[preset], preset, false }));
    }
}

TEST_F (PresetFixture, TonesStayInsideTheRangeInsteadOfPinningToTheBrightEnd)
{
    int atTop = 0;
    for (int preset = 0; preset < 9; ++preset)
    {
        presets().loadFactoryPreset (preset);
        // Without the neutral 50 taken off, seven of the nine authored tones (50, 65, 52, 58, 75,
        // 50, 50) would reach or exceed the +50 top of the range and be counted here.
        atTop += value ("colorTone") >= 50.0f ? 1 : 0;
    }

    EXPECT_EQ (atTop, 0);

    // Both presets with the colour stage off are neutral.
    for (int preset : { 0, 7 })
    {
        presets().loadFactoryPreset (preset);
        EXPECT_EQ (value ("colorEnable"), 0.0f);
        EXPECT_EQ (value ("colorTone"), 0.0f);
    }
}

TEST_F (PresetFixture, CleanStudioDiffersFromTheLayoutDefaultsWhereDocumented)
{
    // Nothing has been loaded yet and the temporary HOME holds no user default, so these are the
    // layout defaults.
    const auto before = allValues();
    presets().loadFactoryPreset (0);
    const auto after = allValues();

    const std::map<juce::String, std::pair<float, float>> changes = {
        { "threshold", { -15, -18 } }, { "attack", { 10, 20 } },     { "release", { 100, 150 } },
        { "styleLock", { 0, 1 } },     { "colorEnable", { 1, 0 } },  { "colorDrive", { 25, 20 } },
        { "colorWarmth", { 50, 0 } }
    };

    // Walks all the parameters read, not just the listed ones, so a difference missing from the
    // map fails in the else branch.
    for (const auto& [id, v] : before)
    {
        SCOPED_TRACE (id);
        if (auto it = changes.find (id); it != changes.end())
        {
            EXPECT_FLOAT_EQ (v, it->second.first);
            EXPECT_FLOAT_EQ (after.at (id), it->second.second);
        }
        else
        {
            EXPECT_FLOAT_EQ (after.at (id), v);
        }
    }
}

TEST_F (PresetFixture, FactoryPresetsLeaveTheChartSwitchAloneAndEndBypassAndDelta)
{
    for (int preset = 0; preset < 9; ++preset)
    {
        SCOPED_TRACE (factoryNames[preset]);
        // The chart switch starts at 0 and must stay there, while bypass and delta start at 1 so
        // that the 0 read afterwards can only come from the preset.
        set ("chartEnable", 0);
        set ("bypass", 1);
        set ("colorDelta", 1);

        presets().loadFactoryPreset (preset);

        EXPECT_EQ (value ("chartEnable"), 0.0f);
        EXPECT_EQ (value ("bypass"), 0.0f);
        EXPECT_EQ (value ("colorDelta"), 0.0f);
    }
}

TEST_F (PresetFixture, FactoryIndexOutsideTheListChangesNothing)
{
    set ("threshold", -33);
    presets().loadFactoryPreset (3);
    const auto before = allValues();

    for (int index : { -1, 9, 1000, std::numeric_limits<int>::min() })
    {
        presets().loadFactoryPreset (index);
        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (current(), (CurrentPreset { "Master Glue (Hybrid)", 3, false }));
    }
}

namespace
{
    // Records the gestures the host would see.
    struct GestureLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++open[index]; begun.push_back (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { --open[index]; }

        std::vector<int> changed, begun;
        // Gestures begun minus gestures ended, per parameter index; operator[] starts a new entry
        // at 0, so a balanced parameter ends at 0.
        std::map<int, int> open;
    };
}

TEST_F (PresetFixture, FactoryPresetReachesTheHostAsOneGesturePerParameter)
{
    GestureLog log;
    processor->addListener (&log);
    presets().loadFactoryPreset (8);
    // The processor keeps a bare pointer to the listener and outlives this local log, so the log
    // has to be taken off before the test body ends.
    processor->removeListener (&log);

    // Both counts are needed: 19 begins alone could hide one parameter begun twice and another
    // left out, which the distinct indices would show as 18.
    EXPECT_EQ (log.begun.size(), 19u);
    std::set<int> distinct (log.begun.begin(), log.begun.end());
    EXPECT_EQ (distinct.size(), 19u);

    for (const auto& [index, depth] : log.open)
        EXPECT_EQ (depth, 0) << "gesture left open for parameter " << index;

    const auto chartIndex = processor->apvts.getParameter ("chartEnable")->getParameterIndex();
    EXPECT_EQ (distinct.count (chartIndex), 0u);
}
