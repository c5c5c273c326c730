/*
 * Exercises the operations that move the manager from one preset to another or write files: save,
 * load, step, delete, user default, import and export. The state they share is the current name,
 * index and user flag, compared as one value through current(), and the flag decides which list
 * the index refers to. Saving rescans and sorts the user list, so a user index is good only until
 * the next save. Tests also alter files without a rescan, which leaves the list pointing at
 * presets that are broken or gone and shows that a failed load keeps the previous state.
 */
#include "PresetFixture.h"

#include <set>

namespace
{
    // Snapshot of the full paths below a folder, subfolders included. Being a set, it compares
    // equal whatever order the directory is read in. It notices entries that appear or vanish, but
    // not a file whose contents changed.
    std::set<juce::String> everythingUnder (const juce::File& folder)
    {
        std::set<juce::String> paths;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            paths.insert (f.getFullPathName());
        return paths;
    }
}

//==============================================================================
TEST_F (PresetFixture, SavedUserPresetIsListedAndBecomesCurrent)
{
    set ("threshold", -33);
    // Outer whitespace is trimmed before the name is checked and used, so the trailing tab is
    // accepted here, while a tab inside a name is refused.
    ASSERT_TRUE (presets().saveUserPreset ("  Drums \t"));

    EXPECT_TRUE (presetsDir().getChildFile ("Drums.qvnpreset").existsAsFile());
    ASSERT_EQ (presets().userPresets.size(), 1u);
    EXPECT_EQ (presets().userPresets[0].name, "Drums");
    EXPECT_EQ (current(), (CurrentPreset { "Drums", 0, true }));

    // A second save lands in sorted position and the index follows it.
    ASSERT_TRUE (presets().saveUserPreset ("Bass"));
    EXPECT_EQ (current(), (CurrentPreset { "Bass", 0, true }));
    EXPECT_EQ (presets().userPresets[1].name, "Drums");
}

TEST_F (PresetFixture, SavingUnderAnExistingNameReplacesThatPreset)
{
    // Alpha and Zeta stand on either side of Drums, so after the second save the right index is 1,
    // which neither the first nor the last position would give.
    ASSERT_TRUE (presets().saveUserPreset ("Alpha"));
    set ("threshold", -21);
    ASSERT_TRUE (presets().saveUserPreset ("Drums"));
    ASSERT_TRUE (presets().saveUserPreset ("Zeta"));

    set ("threshold", -44);
    ASSERT_TRUE (presets().saveUserPreset ("Drums"));
    EXPECT_EQ (presets().userPresets.size(), 3u);
    EXPECT_EQ (current(), (CurrentPreset { "Drums", 1, true }));

    // Moves the parameter away from both saved values, so -44 can only come from the file and -21
    // would mean the old one survived.
    set ("threshold", 0);
    ASSERT_TRUE (presets().loadUserPreset (1));
    EXPECT_FLOAT_EQ (value ("threshold"), -44.0f);
}

TEST_F (PresetFixture, BlankPresetNameWritesNothing)
{
    presets().loadFactoryPreset (2);
    for (auto name : { "", "   ", "\t\r\n " })
    {
        EXPECT_FALSE (presets().saveUserPreset (name));
        // Counts files and folders alike, so an empty-named ".qvnpreset" or a leftover temporary
        // file would show up too.
        EXPECT_EQ (presetsDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (current(), (CurrentPreset { "Punchy Drum Bus", 2, false }));
    }
}

// Preset names come from the user and become file names: a name that is not already a portable file
// name is refused, so nothing can be written outside the presets folder or under a surprising name.
TEST_F (PresetFixture, UnsafePresetNamesAreRefusedAndWriteNothingAnywhere)
{
    // The names cover parent folders, both kinds of path separator, drive prefixes, a leading "~"
    // (which juce::File expands to a home folder outside Windows), a leading dot, control
    // characters, characters Windows reserves, and a length one past the limit of 200. Saving is
    // stricter than listing: a file such as ".z.qvnpreset" already in the folder is still listed
    // by a scan.
    const juce::String unsafe[] = {
        "../escape", "..", ".", "..\\escape", "a/b", "/etc/passwd", "\\server\\share", "C:evil", "C:\\evil",
        "~", "~root", "~/x", ".hidden", "tab\tinside", "line\nbreak", juce::String::charToString (0x7f) + "del",
        "bell" + juce::String::charToString (0x07), "what?", "star*", "pipe|", "quote\"", "<less", "more>",
        juce::String::repeatedString ("n", 201)
    };

    presets().loadFactoryPreset (1);
    // The working directory is watched as well, because a relative path could be resolved against
    // it; the whole HOME is watched rather than the presets folder, so "../escape" would be seen
    // one level up.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto homeBefore = everythingUnder (home.folder());
    const auto cwdBefore = everythingUnder (cwd);

    for (const auto& name : unsafe)
    {
        SCOPED_TRACE (name.toStdString());
        EXPECT_FALSE (presets().saveUserPreset (name));
        EXPECT_EQ (current(), (CurrentPreset { "Opto Vocal Leveler", 1, false }));
    }

    EXPECT_EQ (everythingUnder (home.folder()), homeBefore);
    EXPECT_EQ (everythingUnder (cwd), cwdBefore);
    EXPECT_TRUE (presets().userPresets.empty());
}

TEST_F (PresetFixture, OrdinaryPunctuationAndLettersMakeValidPresetNames)
{
    for (auto name : { "Drums #2", "Vocal, Bright; Airy", "Kick & Snare (v2)", "A.B", "Mix 50%", "Bus @ 4-1",
                       "Chorus!", "Über Bass", "Name with trailing dot." })
    {
        // The juce::String constructor for plain char pointers expects ASCII, so the "Ü" has to be
        // decoded as UTF-8 explicitly.
        const auto text = juce::String::fromUTF8 (name);
        SCOPED_TRACE (name);
        ASSERT_TRUE (presets().saveUserPreset (text));
        // The extension is appended, not swapped for what follows the last dot: "A.B" must become
        // "A.B.qvnpreset", and "Name with trailing dot." keeps its dot.
        EXPECT_TRUE (presetsDir().getChildFile (text + ".qvnpreset").existsAsFile());
        EXPECT_EQ (presets().currentPresetName, text);
        // Each save sorts the new name into the list, so its position varies and has to be reached
        // through currentIndex.
        EXPECT_EQ (presets().userPresets[(size_t) presets().currentIndex].name, text);
    }

    // 200 bytes is the longest name taken.
    const auto longest = juce::String::repeatedString ("n", 200);
    EXPECT_TRUE (presets().saveUserPreset (longest));
}

TEST_F (PresetFixture, FailedSaveKeepsTheListAndTheCurrentPreset)
{
    ASSERT_TRUE (presets().saveUserPreset ("Kept"));
    presets().loadFactoryPreset (4);
    // A folder already holding the target's name makes the write fail without touching
    // permissions. The scan skips folders, so it does not count as a preset either.
    presetsDir().getChildFile ("Blocked.qvnpreset").createDirectory();

    EXPECT_FALSE (presets().saveUserPreset ("Blocked"));
    EXPECT_EQ (current(), (CurrentPreset { "Snare Smash & Crack", 4, false }));
    EXPECT_EQ (presets().userPresets.size(), 1u);
}

//==============================================================================
TEST_F (PresetFixture, UserPresetReplacesTheWholeStateIncludingTheChartSwitch)
{
    set ("chartEnable", 0);
    set ("threshold", -27);
    ASSERT_TRUE (presets().saveUserPreset ("Chart Off"));
    const auto saved = allValues();

    presets().loadFactoryPreset (7);
    // Factory presets leave chartEnable alone, so it is switched on by hand; otherwise the 0 that
    // was saved would still be there and the load would prove nothing about it.
    set ("chartEnable", 1);
    ASSERT_TRUE (presets().loadUserPreset (0));

    EXPECT_EQ (allValues(), saved);
    EXPECT_EQ (current(), (CurrentPreset { "Chart Off", 0, true }));
}

TEST_F (PresetFixture, UserPresetThatCannotLoadChangesNothing)
{
    writeText (presetsDir().getChildFile ("Broken.qvnpreset"), "not xml");
    writeText (presetsDir().getChildFile ("Gone.qvnpreset"), stateText ({ { "threshold", "-40" } }));
    presets().refreshUserPresets();
    // Deleted after the scan and with no rescan, so the list keeps an entry whose file is missing.
    presetsDir().getChildFile ("Gone.qvnpreset").deleteFile();

    presets().loadFactoryPreset (3);
    const auto before = allValues();

    // In turn: Broken, which does not parse; Gone, whose file is missing; the first index past the
    // two entries; and a negative one.
    for (int index : { 0, 1, 2, -1 })
    {
        EXPECT_FALSE (presets().loadUserPreset (index)) << index;
        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (current(), (CurrentPreset { "Master Glue (Hybrid)", 3, false }));
    }
}

//==============================================================================
TEST_F (PresetFixture, SteppingWithoutUserPresetsCyclesTheFactoryList)
{
    presets().loadPreviousPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Analog Saturator", 8, false }));

    presets().loadNextPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));

    for (int i = 1; i <= 9; ++i)
    {
        presets().loadNextPreset();
        // i runs from 1 to 9, so the last round expects 9 % 9 = 0 and checks the wrap from Analog
        // Saturator back to the start.
        EXPECT_EQ (presets().currentIndex, i % 9);
        EXPECT_FALSE (presets().currentIsUser);
    }
}

TEST_F (PresetFixture, SteppingRunsThroughFactoryThenUserPresetsAndWraps)
{
    ASSERT_TRUE (presets().saveUserPreset ("A"));
    ASSERT_TRUE (presets().saveUserPreset ("B"));
    presets().loadFactoryPreset (0);

    // Factory and user presets form one ring: positions 0 to 8 are the factory list, 9 is A and 10
    // is B. Stepping back from 0 therefore lands on 10, then 9, then 8.
    presets().loadPreviousPreset();
    EXPECT_EQ (current(), (CurrentPreset { "B", 1, true }));
    presets().loadPreviousPreset();
    EXPECT_EQ (current(), (CurrentPreset { "A", 0, true }));
    presets().loadPreviousPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Analog Saturator", 8, false }));

    presets().loadNextPreset();
    EXPECT_EQ (current(), (CurrentPreset { "A", 0, true }));
    presets().loadNextPreset();
    presets().loadNextPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
}

TEST_F (PresetFixture, SteppingAfterAnImportStartsFromTheFirstFactoryPosition)
{
    const auto file = writeText (home.folder().getChildFile ("Live Set.xml"), stateText ({ { "threshold", "-40" } }));

    ASSERT_TRUE (presets().importPresetFile (file));
    // An import leaves index -1 with the user flag off, and stepping counts that as position 0:
    // next goes to 1, and previous wraps to 8 while there are no user presets.
    presets().loadNextPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Opto Vocal Leveler", 1, false }));

    ASSERT_TRUE (presets().importPresetFile (file));
    presets().loadPreviousPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Analog Saturator", 8, false }));

    // One user preset makes the ring ten long, so previous from position 0 now wraps to position
    // 9, which is Last.
    ASSERT_TRUE (presets().saveUserPreset ("Last"));
    ASSERT_TRUE (presets().importPresetFile (file));
    presets().loadPreviousPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Last", 0, true }));
}

TEST_F (PresetFixture, SteppingAfterTheUserDefaultFollowingAUserPresetStartsAtTheLastFactoryPosition)
{
    presets().saveUserDefault();
    ASSERT_TRUE (presets().saveUserPreset ("First"));
    ASSERT_TRUE (presets().loadUserPreset (0));

    // Loading the user default sets the index to -1 but keeps the user flag of the preset before
    // it. With the flag on, stepping behaves as if from position 9 - 1 = 8: next reaches First at
    // 9, previous reaches Brickwall Limiter at 7.
    presets().loadUserDefault();
    EXPECT_EQ (current(), (CurrentPreset { "User Default", -1, true }));
    presets().loadNextPreset();
    EXPECT_EQ (current(), (CurrentPreset { "First", 0, true }));

    presets().loadUserDefault();
    presets().loadPreviousPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Brickwall Limiter", 7, false }));

    // With no user preset left, next from there wraps to the first factory preset.
    presets().loadUserPreset (0);
    presets().loadUserDefault();
    presetsDir().getChildFile ("First.qvnpreset").deleteFile();
    presets().refreshUserPresets();
    presets().loadNextPreset();
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
}

TEST_F (PresetFixture, SteppingDoesNotPassAPresetFileThatFailsToLoad)
{
    ASSERT_TRUE (presets().saveUserPreset ("Broken"));
    // Spoils the file after it was saved and listed, so its entry stays at position 9, right after
    // the last factory preset.
    writeText (presetsDir().getChildFile ("Broken.qvnpreset"), "garbage");
    presets().loadFactoryPreset (8);

    // A failed load leaves the current index at 8, so each further step tries the same broken
    // entry again; repeating it shows that the position does not creep forward.
    for (int i = 0; i < 3; ++i)
    {
        presets().loadNextPreset();
        EXPECT_EQ (current(), (CurrentPreset { "Analog Saturator", 8, false }));
    }
}

//==============================================================================
TEST_F (PresetFixture, DeletingTheCurrentUserPresetFallsBackToCleanStudio)
{
    ASSERT_TRUE (presets().saveUserPreset ("A"));
    ASSERT_TRUE (presets().saveUserPreset ("B"));
    set ("threshold", -50);

    presets().deleteCurrentUserPreset();

    EXPECT_FALSE (presetsDir().getChildFile ("B.qvnpreset").exists());
    EXPECT_TRUE (presetsDir().getChildFile ("A.qvnpreset").exists());
    ASSERT_EQ (presets().userPresets.size(), 1u);
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
    // -18 is what factory preset 0 sets, so the preset has really been loaded: the layout default
    // would read -15, and the edit made before the delete -50.
    EXPECT_FLOAT_EQ (value ("threshold"), -18.0f);
}

TEST_F (PresetFixture, DeletingAPresetWhoseFileIsGoneStillRefreshesAndResets)
{
    ASSERT_TRUE (presets().saveUserPreset ("A"));
    presetsDir().getChildFile ("A.qvnpreset").deleteFile();

    // The list still holds A as the current preset; finding no file to remove must not keep the
    // rescan and the fallback from happening.
    presets().deleteCurrentUserPreset();
    EXPECT_TRUE (presets().userPresets.empty());
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
}

TEST_F (PresetFixture, DeleteWhileAFactoryPresetIsCurrentDoesNothing)
{
    ASSERT_TRUE (presets().saveUserPreset ("A"));
    presets().loadFactoryPreset (5);
    // An unsaved edit that a reload of preset 5 would overwrite with -18, and below it a file that
    // a rescan would add to the list. Both reveal work that a refused delete must not do.
    set ("threshold", -50);
    writeText (presetsDir().getChildFile ("New.qvnpreset"), "x");

    presets().deleteCurrentUserPreset();

    EXPECT_TRUE (presetsDir().getChildFile ("A.qvnpreset").exists());
    EXPECT_EQ (presets().userPresets.size(), 1u) << "no refresh either";
    EXPECT_EQ (current(), (CurrentPreset { "Warm Tube Bass", 5, false }));
    EXPECT_FLOAT_EQ (value ("threshold"), -50.0f);
}

//==============================================================================
TEST_F (PresetFixture, UserDefaultIsSavedAndLoadedOnRequest)
{
    presets().loadFactoryPreset (2);
    presets().saveUserDefault();
    // Saving the user default changes the name alone and keeps index 2, whereas loading it below
    // sets the index to -1.
    EXPECT_EQ (current(), (CurrentPreset { "User Default", 2, false }));
    EXPECT_TRUE (appDataDir().getChildFile ("default_config.xml").existsAsFile());

    presets().loadFactoryPreset (6);
    presets().loadUserDefault();
    EXPECT_EQ (current(), (CurrentPreset { "User Default", -1, false }));
    // -16 belongs to Punchy Drum Bus, which was current when the default was saved; Acoustic
    // Guitar Polish would have left -15.
    EXPECT_FLOAT_EQ (value ("threshold"), -16.0f);
}

TEST_F (PresetFixture, MissingOrCorruptUserDefaultLoadsNothing)
{
    presets().loadFactoryPreset (6);
    const auto before = allValues();

    // No default file exists at this point, so this is the missing case; the truncated document
    // written next is the corrupt one.
    presets().loadUserDefault();
    EXPECT_EQ (current(), (CurrentPreset { "Acoustic Guitar Polish", 6, false }));

    writeText (appDataDir().getChildFile ("default_config.xml"), "<Parameters><PARAM");
    presets().loadUserDefault();
    EXPECT_EQ (current(), (CurrentPreset { "Acoustic Guitar Polish", 6, false }));
    EXPECT_EQ (allValues(), before);
}

TEST_F (PresetFixture, UserDefaultNameIsTakenEvenWhenItsWriteFails)
{
    // A folder under the default file's name blocks the write. The current name changes all the
    // same, so that name does not show that a default was stored.
    appDataDir().getChildFile ("default_config.xml").createDirectory();
    presets().loadFactoryPreset (1);
    presets().saveUserDefault();
    EXPECT_EQ (current(), (CurrentPreset { "User Default", 1, false }));
    EXPECT_TRUE (appDataDir().getChildFile ("default_config.xml").isDirectory());
}

//==============================================================================
TEST_F (PresetFixture, ImportLoadsAnyParameterFileAndNamesItAfterTheFile)
{
    // Makes a user preset current first, so the import has to clear the user flag as well as the
    // index.
    ASSERT_TRUE (presets().saveUserPreset ("Current"));
    const auto file = writeText (home.folder().getChildFile ("Live Set.xml"), stateText ({ { "threshold", "-40" } }));
    ASSERT_TRUE (presets().importPresetFile (file));
    EXPECT_EQ (current(), (CurrentPreset { "Live Set", -1, false }));
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);

    // Only the last extension is dropped for the name, so "my.mix.qvnpreset" becomes "my.mix".
    const auto dotted = writeText (home.folder().getChildFile ("my.mix.qvnpreset"), stateText ({ { "knee", "8" } }));
    ASSERT_TRUE (presets().importPresetFile (dotted));
    EXPECT_EQ (presets().currentPresetName, "my.mix");

    const auto noExtension = writeText (home.folder().getChildFile ("bare"), stateText ({ { "knee", "9" } }));
    ASSERT_TRUE (presets().importPresetFile (noExtension));
    EXPECT_EQ (presets().currentPresetName, "bare");
    EXPECT_FLOAT_EQ (value ("knee"), 9.0f);
}

//==============================================================================
TEST_F (PresetFixture, ExportAlwaysWritesAPresetFileNextToTheChosenOne)
{
    const auto dir = home.folder().getChildFile ("exports");
    dir.createDirectory();

    // Whatever follows the last dot is replaced and a missing extension is added, so "a.b.c" gives
    // "a.b.qvnpreset". An upper-case extension comes out in lower case.
    struct Case { const char* chosen; const char* written; } cases[] = {
        { "mix.txt", "mix.qvnpreset" },
        { "mix", "mix.qvnpreset" },
        { "mix.QVNPRESET", "mix.qvnpreset" },
        { "mix.qvnpreset", "mix.qvnpreset" },
        { "a.b.c", "a.b.qvnpreset" },
        { "~tilde.txt", "~tilde.qvnpreset" },
    };

    presets().loadFactoryPreset (5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        // Emptied for each case, so the count of one below shows that the chosen name was not
        // written beside the preset file and that nothing is left from the case before.
        dir.deleteRecursively();
        dir.createDirectory();

        // The path is joined as text because getChildFile would, outside Windows, take a name
        // starting with "~" as an absolute path and leave the exports folder.
        const auto written = presets().exportPresetFile (juce::File (dir.getFullPathName() + "/" + c.chosen));
        EXPECT_EQ (written, juce::File (dir.getFullPathName() + "/" + c.written));
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        // Unlike an import, an export leaves the current preset as it is.
        EXPECT_EQ (current(), (CurrentPreset { "Warm Tube Bass", 5, false }));
    }

    // Exported files load like any preset.
    presets().loadFactoryPreset (0);
    // The folder is cleared at the start of a round, not at its end, so the file of the last case
    // is still here. It was exported from Warm Tube Bass, whose bandHigh is 8000; the preset
    // loaded just above sets 20000.
    ASSERT_TRUE (presets().importPresetFile (juce::File (dir.getFullPathName() + "/~tilde.qvnpreset")));
    EXPECT_FLOAT_EQ (value ("bandHigh"), 8000.0f);
}

TEST_F (PresetFixture, ExportWithoutAChosenFileWritesNothing)
{
    const auto before = everythingUnder (home.folder());
    EXPECT_EQ (presets().exportPresetFile (juce::File()), juce::File());
    EXPECT_EQ (everythingUnder (home.folder()), before);
}

TEST_F (PresetFixture, ExportThatCannotBeWrittenStillNamesItsTarget)
{
    const auto dir = home.folder().getChildFile ("nowhere");
    // The parent folder does not exist and the export does not create it. The returned path is the
    // intended target rather than a sign of success, so a caller has to check that the file
    // exists.
    const auto written = presets().exportPresetFile (dir.getChildFile ("mix.txt"));
    EXPECT_EQ (written, dir.getChildFile ("mix.qvnpreset"));
    EXPECT_FALSE (dir.exists());
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
}
