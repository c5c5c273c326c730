/*
 * Covers what the preset manager finds on disk: the folders made at construction, the scan that
 * lists user presets, and the user default that a new instance starts from. Tests place files
 * straight into the temporary HOME, then call refreshUserPresets to rescan or reopen to construct
 * a second processor over the same folders. Listing does not depend on a file's contents, so
 * placeholder text is enough there, while the user default has to parse before it takes effect.
 */
#include "PresetFixture.h"

namespace
{
    std::vector<juce::String> namesOf (const std::vector<PresetManager::Preset>& list)
    {
        std::vector<juce::String> names;
        for (const auto& p : list)
            names.push_back (p.name);
        return names;
    }

    using Names = std::vector<juce::String>;
}

TEST_F (PresetFixture, FirstInstanceCreatesTheApplicationDataAndPresetsFolders)
{
    EXPECT_TRUE (presetsDir().isDirectory());
    EXPECT_EQ (presets().getPresetsDir(), presetsDir());
    EXPECT_EQ (presets().getAppDataDir(), appDataDir());
    EXPECT_TRUE (presets().userPresets.empty());

    // A folder removed while the plug-in runs comes back with the next scan.
    appDataDir().deleteRecursively();
    presets().refreshUserPresets();
    EXPECT_TRUE (presetsDir().isDirectory());
    EXPECT_TRUE (presets().userPresets.empty());
}

TEST_F (PresetFixture, FreshInstanceWithoutUserDefaultStartsAtLayoutDefaults)
{
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
    EXPECT_FALSE (presets().hasUserDefault());
    // The name is that of factory preset 0, but its values have not been loaded: threshold is -15
    // here and -18 after loading that preset, colorDrive 25 against 20, attack 10 against 20.
    EXPECT_FLOAT_EQ (value ("threshold"), -15.0f);
    EXPECT_FLOAT_EQ (value ("colorDrive"), 25.0f);
    EXPECT_FLOAT_EQ (value ("attack"), 10.0f);
}

TEST_F (PresetFixture, ListingIsSortedIgnoringCaseAndKeepsOnlyPresetFiles)
{
    for (auto name : { "Kick.qvnpreset", "bass.qvnpreset", "Drums.QVNPRESET", "Ab.qvnpreset", "A_1.qvnpreset",
                       "Vocal.Take.qvnpreset", ".z.qvnpreset", "y.qvnpreset.bak", "notes.txt", "qvnpreset" })
        writeText (presetsDir().getChildFile (name), "x");

    // Both carry the right extension and must still be left out: one is a folder, the other lies a
    // level deeper than the scan goes.
    presetsDir().getChildFile ("x.qvnpreset").createDirectory();
    writeText (presetsDir().getChildFile ("sub").getChildFile ("deep.qvnpreset"), "x");

    presets().refreshUserPresets();

    // Upper-cased comparison: "." sorts before letters, "_" after them.
    EXPECT_EQ (namesOf (presets().userPresets),
               (Names { ".z", "Ab", "A_1", "bass", "Drums", "Kick", "Vocal.Take" }));

    for (const auto& p : presets().userPresets)
    {
        EXPECT_TRUE (p.isUser);
        EXPECT_TRUE (p.values.empty());
        EXPECT_EQ (p.file.getParentDirectory(), presetsDir());
        EXPECT_EQ (p.file.getFileNameWithoutExtension(), p.name);
    }
}

TEST_F (PresetFixture, ScanDoesNotTouchTheCurrentPreset)
{
    presets().loadFactoryPreset (4);
    writeText (presetsDir().getChildFile ("A.qvnpreset"), "x");
    presets().refreshUserPresets();
    EXPECT_EQ (current(), (CurrentPreset { "Snare Smash & Crack", 4, false }));
    EXPECT_EQ (presets().userPresets.size(), 1u);
}

TEST_F (PresetFixture, PlainFileInPlaceOfTheFolderIsLeftAloneAndFindsNothing)
{
    // The old instance goes first, so none is alive while its folder is swapped for a file.
    processor.reset();
    appDataDir().deleteRecursively();
    writeText (appDataDir(), "not a folder");

    reopen();

    EXPECT_TRUE (appDataDir().existsAsFile());
    EXPECT_TRUE (presets().userPresets.empty());
    EXPECT_FALSE (presets().hasUserDefault());
    EXPECT_FALSE (presets().saveUserPreset ("Drums"));
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
}

TEST_F (PresetFixture, UserDefaultMustBeAFile)
{
    appDataDir().getChildFile ("default_config.xml").createDirectory();
    EXPECT_FALSE (presets().hasUserDefault());

    appDataDir().getChildFile ("default_config.xml").deleteRecursively();
    writeText (appDataDir().getChildFile ("default_config.xml"), "anything");
    // Only the presence of a file counts here; whether it parses matters when it is loaded.
    EXPECT_TRUE (presets().hasUserDefault());
}

TEST_F (PresetFixture, NewInstanceStartsFromTheSavedUserDefault)
{
    set ("threshold", -30);
    set ("chartEnable", 0);
    set ("colorTone", 12.5f);
    presets().saveUserDefault();

    reopen();

    // The user default is in neither list, hence index -1.
    EXPECT_EQ (current(), (CurrentPreset { "User Default", -1, false }));
    EXPECT_FLOAT_EQ (value ("threshold"), -30.0f);
    EXPECT_FLOAT_EQ (value ("chartEnable"), 0.0f);
    EXPECT_FLOAT_EQ (value ("colorTone"), 12.5f);
}

TEST_F (PresetFixture, CorruptUserDefaultLeavesANewInstanceAtTheLayoutDefaults)
{
    // In turn: an empty file, no XML at all, well-formed XML under the wrong root tag, and the
    // right root tag left unclosed.
    for (auto text : { "", "not xml", "<Other><PARAM id=\"threshold\" value=\"-30\"/></Other>",
                       "<Parameters><PARAM id=\"threshold\" value=\"-30\"/>" })
    {
        SCOPED_TRACE (text);
        writeText (appDataDir().getChildFile ("default_config.xml"), text);
        reopen();
        EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
        EXPECT_FLOAT_EQ (value ("threshold"), -15.0f);
    }
}
