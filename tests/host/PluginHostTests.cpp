#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// The built binaries, loaded the way a DAW loads them. QUORVANE_VST3_BUNDLE and QUORVANE_LV2_BUNDLE
// point the test at other copies, for example the installed ones.
namespace
{
    struct ParameterRow
    {
        const char* id;
        const char* name;
        float defaultValue;
        const char* defaultText; // as the plug-in itself renders it
        const char* label;
    };

    // Layout order, which is also the order a VST3 host lists them in.
    const ParameterRow parameterRows[] = {
        { "threshold",   "Threshold",       -15.0f,    "-15.0", "dB" },
        { "ratio",       "Ratio",           4.0f,      "4.0",   ":1" },
        { "attack",      "Attack",          10.0f,     "10.0",  "ms" },
        { "release",     "Release",         100.0f,    "100",   "ms" },
        { "knee",        "Knee",            3.0f,      "3.0",   "dB" },
        { "makeup",      "Makeup",          0.0f,      "0.0",   "dB" },
        { "mix",         "Mix",             100.0f,    "100.0", "%" },
        { "style",       "Circuit Style",   0.0f,      "FET",   "" },
        { "styleLock",   "Style Snap Lock", 0.0f,      "Off",   "" },
        { "autoGain",    "Auto Gain",       0.0f,      "Off",   "" },
        { "colorEnable", "Color Enable",    1.0f,      "On",    "" },
        { "colorDrive",  "Color Drive",     25.0f,     "25.0",  "%" },
        { "colorWarmth", "Color Warmth",    50.0f,     "50.0",  "%" },
        { "colorTone",   "Color Tone",      0.0f,      "0.0",   "" },
        { "colorImpact", "Color Impact",    100.0f,    "100",   "%" },
        { "bandLow",     "Band Low Limit",  20.0f,     "20",    "Hz" },
        { "bandHigh",    "Band High Limit", 20000.0f,  "20000", "Hz" },
        { "bypass",      "Bypass",          0.0f,      "Off",   "" },
        { "colorDelta",  "Color Delta",     0.0f,      "Off",   "" },
        { "chartEnable", "Chart Enable",    1.0f,      "On",    "" },
    };

    // The order in which a host that sorts by parameter number (the Audio Unit client does) lists them.
    const char* const sortedHostOrder[] = {
        "Mix", "Knee", "Ratio", "Circuit Style", "Band High Limit", "Color Enable", "Threshold",
        "Color Impact", "Attack", "Bypass", "Chart Enable", "Makeup", "Color Warmth", "Release",
        "Color Delta", "Color Drive", "Auto Gain", "Style Snap Lock", "Band Low Limit", "Color Tone",
    };

    // h = 31 * h + c over the identifier, wrapping at 32 bits, top bit cleared.
    uint32_t hostNumberOf (const char* id)
    {
        uint32_t h = 0;
        for (auto* c = id; *c != 0; ++c)
            h = 31u * h + (uint32_t) (unsigned char) *c;
        return h & 0x7fffffffu;
    }

    juce::String bundlePath (const char* environmentName, const char* builtPath)
    {
        if (const auto* fromEnvironment = std::getenv (environmentName))
            if (*fromEnvironment != 0)
                return fromEnvironment;

        return builtPath;
    }

    struct HostedFormat
    {
        const char* formatName;
        juce::String bundle;
    };

    std::ostream& operator<< (std::ostream& os, const HostedFormat& f) { return os << f.formatName; }

    std::vector<HostedFormat> hostedFormats()
    {
        return { { "VST3", bundlePath ("QUORVANE_VST3_BUNDLE", QUORVANE_BUILT_VST3) },
                 { "LV2",  bundlePath ("QUORVANE_LV2_BUNDLE",  QUORVANE_BUILT_LV2) } };
    }

    class PluginHost : public ::testing::TestWithParam<HostedFormat>
    {
    protected:
        void SetUp() override
        {
            formats.addFormat (new juce::VST3PluginFormat());
            formats.addFormat (new juce::LV2PluginFormat());

            ASSERT_TRUE (juce::File (GetParam().bundle).isDirectory()) << GetParam().bundle;
            description = describe();
            ASSERT_NE (description, nullptr) << "no plug-in found in " << GetParam().bundle;
        }

        std::unique_ptr<juce::PluginDescription> describe()
        {
            juce::OwnedArray<juce::PluginDescription> found;
            const juce::String formatName (GetParam().formatName);

            for (auto* format : formats.getFormats())
            {
                if (format->getName() != formatName)
                    continue;

                if (formatName == "LV2")
                {
                    // An LV2 host finds bundles on its search path and opens the plug-in by URI, so
                    // the URI in the manifest must be the one the binary answers to.
                    const auto uris = format->searchPathsForPlugins (
                        juce::FileSearchPath (juce::File (GetParam().bundle).getParentDirectory().getFullPathName()),
                        false, false);

                    if (! uris.contains (QUORVANE_LV2_URI))
                        return {};

                    format->findAllTypesForFile (found, QUORVANE_LV2_URI);
                }
                else
                {
                    format->findAllTypesForFile (found, GetParam().bundle);
                }
            }

            if (found.size() != 1)
                return {};

            return std::make_unique<juce::PluginDescription> (*found.getFirst());
        }

        std::unique_ptr<juce::AudioPluginInstance> instantiate()
        {
            juce::String error;
            auto instance = formats.createPluginInstance (*description, 48000.0, 512, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        // Hosts deliver parameter changes and collect the plug-in's own with the audio.
        static void runBlocks (juce::AudioPluginInstance& instance, int count = 2)
        {
            instance.setRateAndBufferSizeDetails (48000.0, 512);
            instance.prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int i = 0; i < count; ++i)
            {
                buffer.clear();
                instance.processBlock (buffer, midi);
            }
        }

        // The LV2 host's own bypass control is not the plug-in's.
        static bool isHostOwn (juce::AudioProcessorParameter* p)
        {
            return dynamic_cast<juce::HostedAudioProcessorParameter*> (p)->getParameterID() == "sym:enabled";
        }

        static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
        {
            for (auto* p : instance.getParameters())
                if (p->getName (256) == name && ! isHostOwn (p))
                    return p;

            return nullptr;
        }

        juce::AudioPluginFormatManager formats;
        std::unique_ptr<juce::PluginDescription> description;
    };

    TEST_P (PluginHost, IdentifiesItselfAsAStereoEffectNamedQuorvane)
    {
        EXPECT_EQ (description->name, "Quorvane");
        EXPECT_EQ (description->manufacturerName, "Pelridge");
        EXPECT_FALSE (description->isInstrument);
        EXPECT_EQ (description->numInputChannels, 2);
        EXPECT_EQ (description->numOutputChannels, 2);

        const auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getName(), "Quorvane");
        EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
        EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
        EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    }

    TEST_P (PluginHost, ShowsTheTwentyParametersWithTheirNamesAndDefaults)
    {
        const auto instance = instantiate();
        ASSERT_NE (instance, nullptr);

        const auto& parameters = instance->getParameters();
        const bool isVst3 = juce::String (GetParam().formatName) == "VST3";

        // A VST3 host lists the plug-in's parameters in layout order. An LV2 host names each by its
        // URI and adds a bypass of its own ("sym:enabled") beside them.
        std::map<juce::String, juce::AudioProcessorParameter*> byId;
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto hostId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i])->getParameterID();
            const auto prefix = juce::String ("des:") + QUORVANE_LV2_URI + ":";

            if (isVst3 && i < (int) std::size (parameterRows))
                byId[parameterRows[i].id] = parameters[i];
            else if (! isVst3 && hostId.startsWith (prefix))
                byId[hostId.fromFirstOccurrenceOf (prefix, false, false)] = parameters[i];
        }

        EXPECT_EQ (byId.size(), std::size (parameterRows));
        if (isVst3)
            EXPECT_EQ (parameters.size(), (int) std::size (parameterRows));

        for (const auto& row : parameterRows)
        {
            SCOPED_TRACE (row.id);
            auto* p = byId[row.id];
            ASSERT_NE (p, nullptr);

            EXPECT_EQ (p->getName (256), row.name);
            EXPECT_TRUE (p->isAutomatable());

            const auto defaultText = p->getText (p->getDefaultValue(), 256);

            if (isVst3)
            {
                // A VST3 host asks the plug-in itself for every text it shows.
                EXPECT_EQ (defaultText, row.defaultText);
                EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText);
                EXPECT_EQ (p->getLabel(), row.label);
            }
            else if (juce::String (row.defaultText) == "On" || juce::String (row.defaultText) == "Off")
            {
                EXPECT_EQ (defaultText, row.defaultText);
            }
            else
            {
                // An LV2 host renders numbers itself, from the range and default in the bundle.
                EXPECT_NEAR (defaultText.getFloatValue(), row.defaultValue, 1.0e-3f);
                EXPECT_NEAR (p->getText (p->getValue(), 256).getFloatValue(), row.defaultValue, 1.0e-3f);
            }
        }
    }

    TEST_P (PluginHost, ProcessesStereoBlocksIntoFiniteAudibleOutput)
    {
        const auto instance = instantiate();
        ASSERT_NE (instance, nullptr);

        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        double outputEnergy = 0.0;
        bool allFinite = true;

        for (int block = 0; block < 40; ++block)
        {
            for (int n = 0; n < blockSize; ++n)
            {
                const auto sample = (float) (0.5 * std::sin (phase));
                phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate;
                buffer.setSample (0, n, sample);
                buffer.setSample (1, n, -sample);
            }

            instance->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                {
                    const auto s = buffer.getSample (ch, n);
                    allFinite = allFinite && std::isfinite (s);
                    outputEnergy += (double) s * s;
                }
        }

        instance->releaseResources();

        EXPECT_TRUE (allFinite);
        EXPECT_GT (outputEnergy, 1.0);
    }

    TEST_P (PluginHost, StateSavedFromOneInstanceRestoresIntoAFreshOne)
    {
        const auto source = instantiate();
        ASSERT_NE (source, nullptr);

        // Values off their defaults, booleans and the custom-text style parameter among them.
        const std::pair<const char*, float> edits[] = {
            { "Threshold", 0.25f }, { "Ratio", 0.6f }, { "Mix", 0.5f }, { "Circuit Style", 0.625f },
            { "Auto Gain", 1.0f }, { "Color Enable", 0.0f }, { "Band Low Limit", 0.3f }, { "Bypass", 1.0f },
        };

        for (const auto& [name, normalised] : edits)
        {
            auto* p = parameterNamed (*source, name);
            ASSERT_NE (p, nullptr) << name;
            p->setValueNotifyingHost (normalised);
        }

        runBlocks (*source);

        juce::MemoryBlock state;
        source->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        const auto restored = instantiate();
        ASSERT_NE (restored, nullptr);
        runBlocks (*restored);
        restored->setStateInformation (state.getData(), (int) state.getSize());
        runBlocks (*restored);

        int differing = 0;
        for (auto* p : source->getParameters())
        {
            if (isHostOwn (p))
                continue;

            auto* q = parameterNamed (*restored, p->getName (256));
            ASSERT_NE (q, nullptr) << p->getName (256);
            // The host keeps what it sent; the plug-in snaps it to the parameter's interval.
            EXPECT_NEAR (q->getValue(), p->getValue(), 1.0e-3f) << p->getName (256);
            EXPECT_EQ (q->getCurrentValueAsText(), p->getCurrentValueAsText()) << p->getName (256);
            differing += std::abs (p->getValue() - p->getDefaultValue()) > 1.0e-4f ? 1 : 0;
        }

        // Every edit comes back, the bypass under LV2 as well (the host's enabled port no longer writes it).
        EXPECT_EQ (differing, (int) std::size (edits));

        if (juce::String (GetParam().formatName) == "VST3")
            EXPECT_EQ (parameterNamed (*restored, "Circuit Style")->getCurrentValueAsText(), "OPTO 75% / TUBE 25%");
    }

    // The largest difference between output and input over the blocks after the 15 ms bypass fade,
    // for a -6 dBFS 1 kHz sine (default settings compress it by several dB).
    float differenceAfterTheFade (juce::AudioPluginInstance& instance)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512, blocks = 30, fadeBlocks = 4;
        juce::AudioBuffer<float> buffer (2, blockSize), input (2, blockSize);
        juce::MidiBuffer midi;
        float largest = 0.0f;

        for (int block = 0; block < blocks; ++block)
        {
            for (int n = 0; n < blockSize; ++n)
                for (int ch = 0; ch < 2; ++ch)
                    input.setSample (ch, n, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0
                                                                     * (block * blockSize + n) / rate));
            buffer.makeCopyOf (input);
            instance.processBlock (buffer, midi);

            if (block >= fadeBlocks)
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < blockSize; ++n)
                        largest = std::max (largest, std::abs (buffer.getSample (ch, n) - input.getSample (ch, n)));
        }

        return largest;
    }

    // Both bypasses a host offers: the plug-in's own "bypass" parameter (its editor button, or host
    // automation; under LV2 a patch:Set) and the host's bypass (under LV2 the enabled port, which
    // JUCE's host shows as its bypass parameter; a VST3 host's bypass is the plug-in's parameter).
    // Either gives the input back after the fade, neither undoes the other, and with neither the
    // signal is compressed.
    TEST_P (PluginHost, EitherBypassGivesTheInputBackAndNeitherUndoesTheOther)
    {
        struct Step { bool own, host; };
        struct Case { const char* name; std::vector<Step> steps; bool bypassed; };
        const Case cases[] = {
            { "neither", { { false, false } }, false },
            { "the plug-in's bypass", { { true, false } }, true },
            { "the host's bypass", { { false, true } }, true },
            { "both", { { true, true } }, true },
            { "the plug-in's, then the host's on and off again", { { true, false }, { true, true }, { true, false } }, true },
            { "the host's, then the plug-in's on and off again", { { false, true }, { true, true }, { false, true } }, true },
            { "both, then both off", { { true, true }, { false, false } }, false },
        };
        const bool isVst3 = juce::String (GetParam().formatName) == "VST3";

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto instance = instantiate();
            ASSERT_NE (instance, nullptr);
            instance->setRateAndBufferSizeDetails (48000.0, 512);
            instance->prepareToPlay (48000.0, 512);

            auto* own = parameterNamed (*instance, "Bypass");
            auto* host = instance->getBypassParameter();
            ASSERT_NE (own, nullptr);
            ASSERT_NE (host, nullptr);
            EXPECT_EQ (own == host, isVst3);

            // A VST3 host has one bypass, so the steps that set the two apart do not apply there.
            const bool apart = std::any_of (c.steps.begin(), c.steps.end(), [] (const Step& s) { return s.own != s.host; });
            if (isVst3 && apart && c.steps.size() > 1)
                continue;

            float difference = 0.0f;
            for (const auto& step : c.steps)
            {
                if (own != host || step.own)
                    own->setValueNotifyingHost (step.own ? 1.0f : 0.0f);
                if (own != host || ! step.own)
                    host->setValueNotifyingHost (step.host ? 1.0f : 0.0f);
                difference = differenceAfterTheFade (*instance);
            }

            std::printf ("[ %-4s ] %-50s max |out - in| after the fade: %.3g\n", GetParam().formatName, c.name, (double) difference);

            if (c.bypassed)
                EXPECT_LT (difference, 1.0e-6f);
            else
                EXPECT_GT (difference, 0.05f);

            instance->releaseResources();
        }
    }

    INSTANTIATE_TEST_SUITE_P (BuiltBinaries, PluginHost, ::testing::ValuesIn (hostedFormats()),
                              [] (const auto& info) { return std::string (info.param.formatName); });

    // The built VST3 alone, loaded as a host loads it (null, with a test failure, when it does not load).
    std::unique_ptr<juce::AudioPluginInstance> loadVst3()
    {
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());

        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, bundlePath ("QUORVANE_VST3_BUNDLE", QUORVANE_BUILT_VST3));
        if (found.size() != 1)
        {
            ADD_FAILURE() << found.size() << " plug-ins found in the VST3 bundle";
            return {};
        }

        juce::String error;
        auto instance = formats.createPluginInstance (*found.getFirst(), 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // A host's program menu lists the VST3's program list: its one program must have a name. (JUCE's
    // own host reads programs only from a program-change parameter, which a single program does not
    // get, so this asks the plug-in's unit interface as other hosts and the validators do.)
    TEST (Vst3Programs, TheOneProgramIsNamedDefault)
    {
        const auto instance = loadVst3();
        ASSERT_NE (instance, nullptr);

        struct ComponentOf : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;

        instance->getExtensions (visitor);
        ASSERT_NE (visitor.component, nullptr);

        Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (visitor.component);
        ASSERT_TRUE (units);
        ASSERT_EQ (units->getProgramListCount(), 1);

        Steinberg::Vst::ProgramListInfo list {};
        ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
        ASSERT_EQ (list.programCount, 1);

        Steinberg::Vst::String128 name {};
        ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
        const juce::String programName (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
        EXPECT_EQ (programName.toStdString(), "Default");
    }

    // The VST3 client derives each parameter's number from its identifier with the same hash an
    // Audio Unit host sees, so automation recorded against these numbers stays attached.
    TEST (Vst3HostNumbers, MatchTheIdentifierHashAndSortIntoTheDocumentedHostOrder)
    {
        const auto instance = loadVst3();
        ASSERT_NE (instance, nullptr);

        std::map<juce::String, uint32_t> numberByName;
        std::vector<std::pair<uint32_t, juce::String>> published;

        for (auto* p : instance->getParameters())
        {
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
            ASSERT_NE (hosted, nullptr);
            const auto number = (uint32_t) hosted->getParameterID().getLargeIntValue();
            numberByName[p->getName (256)] = number;
            published.emplace_back (number, p->getName (256));
        }

        ASSERT_EQ (published.size(), std::size (parameterRows));

        EXPECT_EQ (numberByName["Mix"], 108124u);
        EXPECT_EQ (numberByName["Threshold"], 602006635u);

        for (const auto& row : parameterRows)
            EXPECT_EQ (numberByName[row.name], hostNumberOf (row.id)) << row.id;

        std::sort (published.begin(), published.end());

        for (size_t i = 0; i < published.size(); ++i)
            EXPECT_EQ (published[i].second, sortedHostOrder[i]) << "position " << i;
    }
}
