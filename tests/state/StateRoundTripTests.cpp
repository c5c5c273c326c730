#include <gtest/gtest.h>

#include "helpers/HostBlob.h"
#include "helpers/StateRoundTrip.h"
#include "helpers/TempHome.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

// Whatever one load accepts, every save writes and every reload gives back: each character
// reference of the table, in each place of a document, is loaded by the four loads (host state,
// user preset file, imported file, user default) and then either refused by all of them with
// nothing changed, or taken with the text it spells and saved by the four saves (host state, user
// preset, user default, export), each of which loads back with every text the same, byte for byte.
namespace
{
    struct Reference
    {
        const char* written;
        std::optional<std::string> decoded; // what the state holds, or nothing: refused
    };

    const Reference references[] = {
        // Spelling "base64:", which the reader refuses as it stands.
        { "base64:", std::nullopt },
        { "base&#54;4:", std::nullopt },
        { "&#98;ase64:", std::nullopt },
        { "base64&#x3A;", std::nullopt },
        { "x base&#x36;&#X34;&#0058;x", std::nullopt },
        // No Unicode character: the framework's UTF-8 writer mangles them (an overlong zero that cuts
        // the text, an overlong '<') or writes bytes no reader takes.
        { "a&#x400000;b", std::nullopt },
        { "&#x80000000;", std::nullopt },
        { "&#x40003C;", std::nullopt },
        { "&#xFFFFFFFF;", std::nullopt },
        { "&#x110000;", std::nullopt },
        { "&#1114112;", std::nullopt },
        { "&#x3FFFFF;", std::nullopt },
        { "&#xD800;", std::nullopt },
        { "x&#xDFFF;", std::nullopt },
        // Taken, and kept as they spell.
        { "&#x10FFFF;", "\xf4\x8f\xbf\xbf" },
        { "&#1114111;", "\xf4\x8f\xbf\xbf" },
        { "&#x1F39B;", "\xf0\x9f\x8e\x9b" },
        { "caf&#233; &#xE9;t&#xe9;", "caf\xc3\xa9 \xc3\xa9t\xc3\xa9" },
        { "&lt;&gt;&amp;&quot;&apos;", "<>&\"'" },
        { "&#13;&#10;&#9;", "\r\n\t" },
        { "a&#0;b", "ab" },
        { "&#xFFFE;", "\xef\xbf\xbe" },
        { "base64", "base64" },
        { "BASE&#54;4:", "BASE64:" },
        { "base64&#x2236;", "base64\xe2\x88\xb6" },
    };

    enum class Kind { name, value, parameterValue };

    // '@' marks where the reference goes.
    struct Placement
    {
        const char* where;
        const char* document;
        Kind kind;
    };

    const Placement placements[] = {
        { "attribute of the root", R"(<Parameters a="@"><PARAM id="threshold" value="-20.0"/></Parameters>)", Kind::value },
        { "second attribute of a parameter's PARAM", R"(<Parameters><PARAM id="threshold" value="-20.0" note="@"/></Parameters>)", Kind::value },
        { "value of a parameter's PARAM", R"(<Parameters><PARAM id="threshold" value="-20.0"/><PARAM id="ratio" value="@"/></Parameters>)", Kind::parameterValue },
        { "value of an earlier PARAM naming the same parameter (the last one counts)", R"(<Parameters><PARAM id="threshold" value="@"/><PARAM id="threshold" value="-20.0"/></Parameters>)", Kind::value },
        { "id of a PARAM naming no parameter", R"(<Parameters><PARAM id="threshold" value="-20.0"/><PARAM id="@" value="3"/></Parameters>)", Kind::value },
        { "value of a PARAM naming no parameter", R"(<Parameters><PARAM id="threshold" value="-20.0"/><PARAM id="spare" value="@"/></Parameters>)", Kind::value },
        { "attribute of another element", R"(<Parameters><Other k="@"/><PARAM id="threshold" value="-20.0"/></Parameters>)", Kind::value },
        { "attribute of a nested element, in single quotes", R"(<Parameters><PARAM id="threshold" value="-20.0"><Deeper k='@'/></PARAM></Parameters>)", Kind::value },
        { "tag name", R"(<Parameters><PARAM id="threshold" value="-20.0"/><@/></Parameters>)", Kind::name },
        { "attribute name", R"(<Parameters><PARAM id="threshold" value="-20.0" @="1"/></Parameters>)", Kind::name },
    };

    std::string documentFor (const Placement& placement, const Reference& reference)
    {
        std::string document = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + placement.document;
        const auto at = document.find ('@');
        return document.replace (at, 1, reference.written);
    }

    // Names take no references: the parser reads them as they stand, and '&' ends one.
    std::optional<std::string> expectedText (const Placement& placement, const Reference& reference)
    {
        if (placement.kind == Kind::name)
            return std::string (reference.written).find ('&') == std::string::npos ? reference.decoded : std::nullopt;
        return reference.decoded;
    }

    // The text the placement leaves in the state, as textsOf lists it.
    std::string listed (const Placement& placement, const std::string& text)
    {
        const std::string document (placement.document);
        const auto at = document.find ('@');
        return (document[at - 1] == '<' ? "<" : document[at + 1] == '=' ? " " : "=") + text;
    }

    struct Load
    {
        const char* name;
        bool (*load) (QuorvaneAudioProcessor& into, const std::string& document); // false: refused (files only)
    };

    juce::File fileIn (const juce::File& folder, const char* name, const std::string& document)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.replaceWithData (document.data(), document.size());
        return file;
    }

    const Load loads[] = {
        { "host state", [] (QuorvaneAudioProcessor& into, const std::string& document)
          {
              const auto blob = hostBlobOf (document.data(), document.size());
              into.setStateInformation (blob.getData(), (int) blob.getSize());
              return true;
          } },
        { "user preset file", [] (QuorvaneAudioProcessor& into, const std::string& document)
          {
              auto& presets = into.presetManager;
              fileIn (presets.getPresetsDir(), "Hand edited.qvnpreset", document);
              presets.refreshUserPresets();
              for (int i = 0; i < (int) presets.userPresets.size(); ++i)
                  if (presets.userPresets[(size_t) i].name == "Hand edited")
                      return presets.loadUserPreset (i);
              return false;
          } },
        { "import", [] (QuorvaneAudioProcessor& into, const std::string& document)
          {
              return into.presetManager.importPresetFile (fileIn (into.presetManager.getAppDataDir(), "Shared.xml", document));
          } },
        { "user default", [] (QuorvaneAudioProcessor& into, const std::string& document)
          {
              fileIn (into.presetManager.getAppDataDir(), "default_config.xml", document);
              into.presetManager.currentPresetName = "before the user default";
              into.presetManager.loadUserDefault();
              return into.presetManager.currentPresetName == "User Default";
          } },
    };

    // A state unlike any of the table's, so that a refusal and an acceptance look different.
    const std::string baseline = R"(<Parameters><PARAM id="threshold" value="-33.0"/><PARAM id="ratio" value="7.0"/><Baseline/></Parameters>)";

    class StateRoundTripTest : public ::testing::Test
    {
    protected:
        void resetToBaseline (QuorvaneAudioProcessor& p)
        {
            const auto blob = hostBlobOf (baseline.data(), baseline.size());
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            p.presetManager.getAppDataDir().getChildFile ("default_config.xml").deleteFile();
        }

        // Saves the state of `loaded` by every path and loads each save into `reloaded`.
        void expectEverySaveLoadsBack()
        {
            const auto texts = StateRoundTrip::textsOf (loaded);
            const auto values = StateRoundTrip::valuesOf (loaded);

            for (const auto& path : StateRoundTrip::savePaths())
            {
                SCOPED_TRACE (std::string ("saved as ") + path.name);
                resetToBaseline (reloaded);
                juce::MemoryBlock blob;
                ASSERT_TRUE (path.save (loaded, blob));
                ASSERT_TRUE (path.load (reloaded, blob));
                EXPECT_EQ (StateRoundTrip::differenceBetween (texts, StateRoundTrip::textsOf (reloaded)), "");
                EXPECT_EQ (StateRoundTrip::valuesOf (reloaded), values);
            }
        }

        TempHome home;
        QuorvaneAudioProcessor loaded, reloaded;
    };

    TEST_F (StateRoundTripTest, EveryReferenceInEveryPlaceIsRefusedByEveryLoadOrComesBackFromEverySave)
    {
        int accepted = 0, refused = 0;

        for (const auto& placement : placements)
            for (const auto& reference : references)
            {
                const auto document = documentFor (placement, reference);
                const auto expected = expectedText (placement, reference);

                for (const auto& load : loads)
                {
                    SCOPED_TRACE (std::string (load.name) + " of " + document);
                    resetToBaseline (loaded);
                    const auto textsBefore = StateRoundTrip::textsOf (loaded);
                    const auto valuesBefore = StateRoundTrip::valuesOf (loaded);

                    const bool reported = load.load (loaded, document);
                    const auto texts = StateRoundTrip::textsOf (loaded);
                    const auto values = StateRoundTrip::valuesOf (loaded);

                    if (! expected.has_value())
                    {
                        ++refused;
                        EXPECT_FALSE (reported && std::string (load.name) != "host state");
                        EXPECT_EQ (StateRoundTrip::differenceBetween (textsBefore, texts), "");
                        EXPECT_EQ (values, valuesBefore);
                        continue;
                    }

                    ++accepted;
                    ASSERT_TRUE (reported);
                    EXPECT_EQ (values.at ("threshold"), -20.0f);

                    if (placement.kind == Kind::parameterValue)
                        EXPECT_EQ (values.at ("ratio"), juce::jlimit (1.0f, 20.0f, (float) juce::String::fromUTF8 (expected->c_str()).getDoubleValue()));
                    else
                        EXPECT_NE (std::find (texts.begin(), texts.end(), listed (placement, *expected)), texts.end())
                            << "the state does not hold " << listed (placement, *expected);

                    expectEverySaveLoadsBack();
                }
            }

        // Both outcomes are exercised in every place but the names.
        EXPECT_GT (accepted, 0);
        EXPECT_GT (refused, 0);
    }
}

namespace
{
    // The framework reads a repeated attribute with its first value but writes an element back with
    // its last: the state keeps the first, on every element, and every save writes that.
    TEST_F (StateRoundTripTest, ARepeatedAttributeKeepsItsFirstValueOnEveryElement)
    {
        const char* const documents[] = {
            R"(<Parameters a="first" a="last"><PARAM id="threshold" value="-20.0"/></Parameters>)",
            R"(<Parameters><PARAM id="threshold" value="-20.0" a="first" a="last"/></Parameters>)",
            R"(<Parameters><PARAM id="threshold" value="-20.0"/><Other a="first" b="x" a="last"/></Parameters>)",
            R"(<Parameters><PARAM id="threshold" value="-20.0"><Deeper><Deepest a="first" a="last"/></Deeper></PARAM></Parameters>)",
        };

        for (const auto* document : documents)
        {
            SCOPED_TRACE (document);
            resetToBaseline (loaded);
            const auto blob = hostBlobOf (document, std::strlen (document));
            loaded.setStateInformation (blob.getData(), (int) blob.getSize());

            const auto texts = StateRoundTrip::textsOf (loaded);
            EXPECT_EQ (std::count (texts.begin(), texts.end(), " a"), 1);
            EXPECT_EQ (std::count (texts.begin(), texts.end(), "=first"), 1);
            EXPECT_EQ (std::count (texts.begin(), texts.end(), "=last"), 0);
            expectEverySaveLoadsBack();
        }
    }
}
