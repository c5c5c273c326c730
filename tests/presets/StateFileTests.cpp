/*
 * Drives the preset manager and the processor through real files in a scratch folder and checks
 * what is written, what is read and what is refused. A typical test sets parameters, writes or
 * saves a document, loads it again, and compares the values and the current preset with copies
 * taken before. Where a document must be refused, those copies have to match exactly, so a partial
 * load shows up as a failure. Later tests send the same documents through import, user default and
 * host state as well, since these paths have to agree on what they accept. The helpers at the top
 * supply raw file text, peak memory, elapsed time and a simulated full disk.
 */
#include "PresetFixture.h"

#include "processor/ParameterStateXml.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // The reference text for a saved default state: CRLF line ends, an empty line after the
    // declaration, two blanks of indent, and the twenty parameters in ascending order of id. A
    // parameter that is added, renamed or given a new default has to be changed here as well.
    const char* const freshFileText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Parameters>\r\n"
        "  <PARAM id=\"attack\" value=\"10.0\"/>\r\n"
        "  <PARAM id=\"autoGain\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"bandHigh\" value=\"20000.0\"/>\r\n"
        "  <PARAM id=\"bandLow\" value=\"20.0\"/>\r\n"
        "  <PARAM id=\"bypass\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"chartEnable\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"colorDelta\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"colorDrive\" value=\"25.0\"/>\r\n"
        "  <PARAM id=\"colorEnable\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"colorImpact\" value=\"100.0\"/>\r\n"
        "  <PARAM id=\"colorTone\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"colorWarmth\" value=\"50.0\"/>\r\n"
        "  <PARAM id=\"knee\" value=\"3.0\"/>\r\n"
        "  <PARAM id=\"makeup\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"mix\" value=\"100.0\"/>\r\n"
        "  <PARAM id=\"ratio\" value=\"4.0\"/>\r\n"
        "  <PARAM id=\"release\" value=\"100.0\"/>\r\n"
        "  <PARAM id=\"style\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"styleLock\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"threshold\" value=\"-15.0\"/>\r\n"
        "</Parameters>\r\n";

    // Reads the raw bytes, so line ends reach the comparison unconverted. A file that cannot be
    // read gives an empty string, which means two missing files compare as equal; a test that
    // relies on a comparison should first check that the text is not empty.
    juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        return juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());
    }

    // Anything whose name carries the temporary marker, anywhere under folder.
    int temporaryFilesIn (const juce::File& folder)
    {
        // The search is recursive and includes directories, so a leftover in a subfolder counts
        // too. The marker is matched anywhere in the name, so a test must not use it in the name
        // of a preset.
        int count = 0;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            count += f.getFileName().contains ("_temp") ? 1 : 0;
        return count;
    }

    // The value is a high-water mark for the whole life of the process, in kilobytes on Linux, and
    // it never falls. A difference of two readings therefore shows growth beyond the earlier peak,
    // and is zero when the work in between stayed below it.
    long peakResidentKb()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // Limits the size of files this process may write, as a full disk would.
    struct FileSizeLimit
    {
        // The signal is ignored before the limit is lowered, because the default action of SIGXFSZ
        // ends the process. While it is ignored, a write beyond the limit fails with an error that
        // the code under test has to notice.
        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limit = previous;
            // Only the soft limit moves. The hard limit keeps its old value, and without it an
            // unprivileged process could not raise the soft limit again in the destructor.
            limit.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~FileSizeLimit()
        {
            // The limit goes back first and the handler second, the reverse of the constructor, so
            // that at no moment is the low limit combined with a handler that could end the
            // process. The limit covers the whole process, the test runner's own output files
            // included, which is why an instance should live in a narrow scope.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    using Clock = std::chrono::steady_clock;

    // Measured on the steady clock, so an adjustment of the system time during a test cannot make
    // a duration negative or too long.
    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }
}

//==============================================================================
TEST_F (PresetFixture, SavedFileHasTheExactTextLayout)
{
    // Loaded first, so that every value holds its canonical text whatever rounding the fresh
    // parameters carry.
    auto canonical = juce::String (freshFileText).replace ("\r\n", "\n");
    // The source has plain LF line ends while the expected output has CRLF, so the match below
    // also shows that the writer sets its own line ends and does not carry over those of the
    // loaded file.
    const auto source = writeText (home.folder().getChildFile ("canonical.xml"), canonical);
    ASSERT_TRUE (presets().loadStateFromXmlFile (source));

    const auto target = presetsDir().getChildFile ("Fresh.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (target));
    EXPECT_EQ (bytesOf (target), freshFileText);
}

TEST_F (PresetFixture, SavedFileHoldsTheSameStateAsTheHostState)
{
    presets().loadFactoryPreset (3);
    // Moves one value away from the factory preset, so that the comparison covers an edited state
    // as well as preset values.
    set ("colorTone", -12.5f);

    const auto target = presetsDir().getChildFile ("Same.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (target));

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    const auto fileXml = juce::parseXML (target);

    // Both pointers are null when parsing fails, and both are dereferenced below, so the test has
    // to stop here in that case.
    ASSERT_NE (hostXml, nullptr);
    ASSERT_NE (fileXml, nullptr);
    // The false argument makes the order of attributes count: a file with value before id would
    // not be equivalent, though it means the same.
    EXPECT_TRUE (fileXml->isEquivalentTo (hostXml.get(), false));
    EXPECT_EQ (fileXml->getNumChildElements(), 20);
}

TEST_F (PresetFixture, LongAttributeLinesWrapUnderTheTagName)
{
    // Sixty characters are enough to make the writer break the line behind this attribute. The
    // note is unknown to the parameters, so the test also depends on such attributes surviving a
    // load.
    const juce::String note (std::string (60, 'n'));
    const auto source = writeText (presetsDir().getChildFile ("in.xml"),
                                   "<Parameters><PARAM note=\"" + note + "\" id=\"knee\" value=\"7.0\"/></Parameters>");
    ASSERT_TRUE (presets().loadStateFromXmlFile (source));

    const auto target = presetsDir().getChildFile ("out.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (target));

    // The attributes after the first long one continue on a line indented by 2 + "PARAM" + 1,
    // each still led by its separating space.
    EXPECT_TRUE (bytesOf (target).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n"
                                              "  <PARAM note=\"" + note + "\"\r\n"
                                              + juce::String::repeatedString (" ", 8) + " id=\"knee\" value=\"7.0\"/>\r\n"));
}

TEST_F (PresetFixture, SaveAndLoadRoundTripTheWholeState)
{
    presets().loadFactoryPreset (3);
    // Changes one value on top of the preset. It is set the other way before the load, so the
    // final comparison fails if the file leaves this parameter out.
    set ("chartEnable", 0);
    const auto saved = allValues();
    const auto target = presetsDir().getChildFile ("Round.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (target));

    // Moves the values away from the saved ones first. Without this step a load that did nothing
    // would pass.
    presets().loadFactoryPreset (7);
    set ("chartEnable", 1);
    ASSERT_TRUE (presets().loadStateFromXmlFile (target));
    EXPECT_EQ (allValues(), saved);

    // Loading never renames the current preset: that is the callers' business.
    EXPECT_EQ (current(), (CurrentPreset { "Brickwall Limiter", 7, false }));

    // Saving the loaded state must give the same bytes again. If values were rounded or rewritten
    // on the way in, files would drift a little with each load and save.
    const auto again = presetsDir().getChildFile ("Again.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (again));
    EXPECT_EQ (bytesOf (again), bytesOf (target));
}

TEST_F (PresetFixture, SavingOverAnExistingFileReplacesItAndLeavesNoTemporaryFile)
{
    // Kept outside the presets folder, so that the count at the end can insist on a single entry
    // there.
    const auto reference = home.folder().getChildFile ("reference.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (reference));

    // The old text is unrelated to the new one, so any part of it left in the file would show in
    // the comparison with the reference.
    const auto target = writeText (presetsDir().getChildFile ("Drums.qvnpreset"), "old content");
    ASSERT_TRUE (presets().saveStateToXmlFile (target));
    EXPECT_EQ (bytesOf (target), bytesOf (reference));
    EXPECT_EQ (temporaryFilesIn (presetsDir()), 0);
    EXPECT_EQ (presetsDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

//==============================================================================
TEST_F (PresetFixture, FailedSaveKeepsTheTargetAndLeavesNoTemporaryFile)
{
    const auto existing = writeText (presetsDir().getChildFile ("Keep.qvnpreset"), "precious");
    const auto missingFolder = presetsDir().getChildFile ("missing");
    // A directory stands where the file should go, once with content and once empty. The empty one
    // is the harder case: a replace that first deletes its target would fail on the full folder
    // but could quietly remove the empty one.
    const auto folderInPlace = presetsDir().getChildFile ("Folder.qvnpreset");
    folderInPlace.createDirectory();
    const auto emptyFolderInPlace = presetsDir().getChildFile ("Empty.qvnpreset");
    emptyFolderInPlace.createDirectory();
    writeText (folderInPlace.getChildFile ("inside.txt"), "x");

    EXPECT_FALSE (presets().saveStateToXmlFile (missingFolder.getChildFile ("A.qvnpreset")));
    EXPECT_FALSE (missingFolder.exists()) << "a missing folder must not be created";

    EXPECT_FALSE (presets().saveStateToXmlFile (folderInPlace));
    EXPECT_TRUE (folderInPlace.getChildFile ("inside.txt").existsAsFile());
    EXPECT_FALSE (presets().saveStateToXmlFile (emptyFolderInPlace));
    EXPECT_TRUE (emptyFolderInPlace.isDirectory());

    // A default-constructed file has an empty path, so there is no folder to write to and the save
    // has to report failure.
    EXPECT_FALSE (presets().saveStateToXmlFile (juce::File()));

    {
        // A disk that fills up mid-write: the stream takes a short write silently.
        FileSizeLimit limit (200);
        // The saved text is well over 200 bytes, so the write is cut off partway. The save must
        // notice this before it replaces the target, or the good file would be lost to a truncated
        // one.
        EXPECT_FALSE (presets().saveStateToXmlFile (existing));
    }
    EXPECT_EQ (bytesOf (existing), "precious");

    // Covers all the failures above at once, including the one that got as far as writing some of
    // its bytes.
    EXPECT_EQ (temporaryFilesIn (presetsDir()), 0);
}

TEST_F (PresetFixture, SaveIntoReadOnlyFolderFailsAndKeepsTheTarget)
{
    const auto folder = presetsDir().getChildFile ("locked");
    const auto existing = writeText (folder.getChildFile ("Keep.qvnpreset"), "precious");
    // Mode 0555 forbids new entries in the folder, while the existing file itself stays writable.
    // A save that fell back to writing straight into the target would succeed here, and the test
    // would catch it.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    // A user such as root can create files regardless of the mode, and then the test has nothing
    // to show. The probe finds this out by trying, not by asking for the user id.
    if (folder.getChildFile ("probe").create().wasOk())
    {
        // The mode is restored before the skip too, since the files inside a locked folder cannot
        // be removed.
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }

    // These checks are expectations and not assertions, so a failure still reaches the line that
    // unlocks the folder.
    EXPECT_FALSE (presets().saveStateToXmlFile (existing));
    EXPECT_EQ (bytesOf (existing), "precious");
    EXPECT_EQ (temporaryFilesIn (folder), 0);
    chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

//==============================================================================
TEST_F (PresetFixture, PartialDocumentSetsOnlyWhatItNames)
{
    // Set away from its default of 3, so that a load which resets parameters missing from the
    // document would be noticed.
    set ("knee", 9);
    const auto file = writeText (presetsDir().getChildFile ("t.xml"), stateText ({ { "threshold", "-42" } }));
    ASSERT_TRUE (presets().loadStateFromXmlFile (file));
    EXPECT_FLOAT_EQ (value ("threshold"), -42.0f);
    EXPECT_FLOAT_EQ (value ("knee"), 9.0f);

    set ("ratio", 12);
    // Naming a parameter without a value is different from leaving it out: the ratio goes from 12
    // back to its default of 4, while the knee above kept its 9.
    const auto noValue = writeText (presetsDir().getChildFile ("r.xml"), "<Parameters><PARAM id=\"ratio\"/></Parameters>");
    ASSERT_TRUE (presets().loadStateFromXmlFile (noValue));
    EXPECT_FLOAT_EQ (value ("ratio"), 4.0f);
}

TEST_F (PresetFixture, LowerCaseRootLoadsAndIsWrittenBackAsLoaded)
{
    const auto file = writeText (presetsDir().getChildFile ("l.xml"), stateText ({ { "mix", "40" } }, "parameters"));
    ASSERT_TRUE (presets().loadStateFromXmlFile (file));
    EXPECT_FLOAT_EQ (value ("mix"), 40.0f);

    const auto target = presetsDir().getChildFile ("l.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (target));
    // The state keeps the root name it was loaded with, and the writer uses that name, so the
    // spelling survives into the next file in both the opening and the closing tag.
    EXPECT_TRUE (bytesOf (target).contains ("\r\n<parameters>\r\n"));
    EXPECT_TRUE (bytesOf (target).endsWith ("</parameters>\r\n"));
}

TEST_F (PresetFixture, UnknownEntriesAreIgnoredButCarriedIntoTheNextSave)
{
    const auto file = writeText (presetsDir().getChildFile ("u.xml"),
                                 stateText ({ { "futureKnob", "3" }, { "makeup", "2" } }));
    const auto before = allValues();
    ASSERT_TRUE (presets().loadStateFromXmlFile (file));

    auto expected = before;
    // The only value allowed to change; comparing the whole map catches an unknown entry that ends
    // up in some real parameter.
    expected["makeup"] = 2.0f;
    EXPECT_EQ (allValues(), expected);

    const auto target = presetsDir().getChildFile ("u.qvnpreset");
    ASSERT_TRUE (presets().saveStateToXmlFile (target));
    // The value comes back as 3 and not as 3.0, because no parameter owns the entry and so nothing
    // converts its text to a number and back.
    EXPECT_TRUE (bytesOf (target).contains ("  <PARAM id=\"futureKnob\" value=\"3\"/>\r\n"));
}

TEST_F (PresetFixture, ValuesThatAreNoNumbersReadAsZeroBeforeClamping)
{
    // "nan" would otherwise pass the range's clamping and reach the signal chain.
    const auto file = writeText (presetsDir().getChildFile ("n.xml"),
                                 stateText ({ { "threshold", "nan" }, { "ratio", "abc" }, { "knee", "inf" },
                                              { "makeup", "-nan" } }));
    ASSERT_TRUE (presets().loadStateFromXmlFile (file));

    // Zero is within the threshold's range and stays, but it lies below the ratio's range, so
    // "abc" ends at the lower end, 1. Infinity is not turned into zero: it is clamped like any
    // other number that is too large, which puts the knee at 20.
    EXPECT_FLOAT_EQ (value ("threshold"), 0.0f);
    EXPECT_FLOAT_EQ (value ("ratio"), 1.0f);
    EXPECT_FLOAT_EQ (value ("knee"), 20.0f);
    EXPECT_FLOAT_EQ (value ("makeup"), 0.0f);
}

TEST_F (PresetFixture, RejectedFilesChangeNothing)
{
    const auto dir = presetsDir();
    const auto fifo = dir.getChildFile ("pipe.qvnpreset");
    // Opening a pipe for reading waits until somebody opens it for writing. The reader has to find
    // out what kind of file it is before opening it, or this test never ends.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    const juce::String valid = stateText ({ { "threshold", "-40" }, { "ratio", "10" } });

    // The table goes from paths that name no readable file, through text that is not XML, to
    // documents that are almost valid. The entry with a zero byte passes its length explicitly, as
    // the string would otherwise end at that byte: 12 for the opening tag, 1 for the zero, 30 for
    // the parameter and 13 for the closing tag make 56.
    struct Case { const char* what; juce::File file; } cases[] = {
        { "missing", dir.getChildFile ("missing.qvnpreset") },
        { "empty path", juce::File() },
        { "directory", dir.getChildFile ("folder.qvnpreset") },
        { "named pipe (opening it would block)", fifo },
        { "empty", writeText (dir.getChildFile ("empty.qvnpreset"), "") },
        { "blanks only", writeText (dir.getChildFile ("blank.qvnpreset"), "  \r\n ") },
        { "not XML", writeText (dir.getChildFile ("text.qvnpreset"), "threshold = -40") },
        { "binary", writeText (dir.getChildFile ("bin.qvnpreset"), "\x01\x02\x03\x7f") },
        { "other root", writeText (dir.getChildFile ("root.qvnpreset"), stateText ({ { "threshold", "-40" } }, "State")) },
        { "truncated", writeText (dir.getChildFile ("cut.qvnpreset"), valid.dropLastCharacters (20)) },
        { "unclosed child", writeText (dir.getChildFile ("open.qvnpreset"), "<Parameters><PARAM id=\"ratio\" value=\"10\">") },
        { "UTF-8 sequence cut off at the end", writeBytes (dir.getChildFile ("cut8.qvnpreset"), valid.toStdString() + "\xf0\x9f") },
        { "stray continuation byte", writeBytes (dir.getChildFile ("stray.qvnpreset"), "<Parameters a=\"\x80\"><PARAM id=\"ratio\" value=\"10\"/></Parameters>") },
        { "zero byte inside", writeBytes (dir.getChildFile ("zero.qvnpreset"), std::string ("<Parameters>\0<PARAM id=\"ratio\" value=\"10\"/></Parameters>", 56)) },
    };
    // Creating the directory after the table is filled is fine, since a juce::File holds just a
    // path and looks at the disk when asked.
    dir.getChildFile ("folder.qvnpreset").createDirectory();

    set ("threshold", -7);
    // A preset other than the first one, so that a refused load which fell back to the initial
    // preset would change both the values and the current preset.
    presets().loadFactoryPreset (5);
    const auto before = allValues();
    const auto fieldsBefore = current();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both entries are tried on the same file, because import does more than load and must
        // hold back all of it when the document is refused.
        EXPECT_FALSE (presets().loadStateFromXmlFile (c.file));
        EXPECT_FALSE (presets().importPresetFile (c.file));
        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (current(), fieldsBefore);
    }
}

TEST_F (PresetFixture, UnreadableFileChangesNothing)
{
    const auto file = writeText (presetsDir().getChildFile ("secret.qvnpreset"), stateText ({ { "threshold", "-40" } }));
    // The mode need not be restored: removing a file takes write permission on its folder, not on
    // the file.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    // Opening the file is the only sure test, since a privileged user can read it whatever its
    // mode.
    if (juce::FileInputStream (file).openedOk())
        GTEST_SKIP() << "permissions are not enforced for this user";

    const auto before = allValues();
    EXPECT_FALSE (presets().loadStateFromXmlFile (file));
    EXPECT_EQ (allValues(), before);
}

//==============================================================================
// Hostile files: each must be answered within a second and without holding on to 100 MB.
TEST_F (PresetFixture, HostileFilesAreRefusedInBoundedTimeAndMemory)
{
    const auto dir = presetsDir();

    auto huge = dir.getChildFile ("huge.qvnpreset");
    {
        // 40 MB: a valid state padded with blanks
        juce::FileOutputStream out (huge);
        // The stream lives in its own block, so the file is flushed and closed before anything
        // reads it.
        out << "<Parameters><PARAM id=\"threshold\" value=\"-40\"/>";
        const std::string padding (1 << 20, ' ');
        for (int i = 0; i < 40; ++i)
            out.write (padding.data(), padding.size());
        out << "</Parameters>";
    }

    // Well-formed and harmless in meaning, but a parser that calls itself for each level would
    // need 60000 nested calls and could run out of stack.
    juce::String deep = "<Parameters>";
    for (int i = 0; i < 60000; ++i) deep << "<a>";
    for (int i = 0; i < 60000; ++i) deep << "</a>";
    deep << "<PARAM id=\"threshold\" value=\"-40\"/></Parameters>";

    // Each entity is ten copies of the one before it. lol1 stands for ten times "lol", lol2 for a
    // hundred, and lol9 for a thousand million, about 3 GB of text from a document of less than a
    // kilobyte.
    juce::String laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE Parameters [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i < 10; ++i)
    {
        laughs << "<!ENTITY lol" << i << " \"";
        for (int k = 0; k < 10; ++k)
            laughs << "&lol" << (i > 1 ? juce::String (i - 1) : juce::String()) << ";";
        laughs << "\">\n";
    }
    laughs << "]>\n<Parameters><PARAM id=\"threshold\" value=\"-40\" note=\"&lol9;\"/></Parameters>";

    struct Case { const char* what; juce::File file; } cases[] = {
        { "40 MB file", huge },
        { "60000 nested elements", writeText (dir.getChildFile ("deep.qvnpreset"), deep) },
        { "nested entity expansion", writeText (dir.getChildFile ("laughs.qvnpreset"), laughs) },
    };

    const auto before = allValues();
    // Taken after the documents have been built, so that the memory used to make them is already
    // part of the peak and does not count as growth.
    const auto peakBefore = peakResidentKb();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto start = Clock::now();
        EXPECT_FALSE (presets().loadStateFromXmlFile (c.file));
        const auto ms = millisecondsSince (start);
        // The property is named after the file, such as huge_ms, so each case has its own entry in
        // the test report.
        RecordProperty (c.file.getFileNameWithoutExtension().toStdString() + "_ms", juce::String (ms, 3).toStdString());
        EXPECT_LT (ms, 1000.0);
        EXPECT_EQ (allValues(), before);
    }

    RecordProperty ("peak_growth_kb", (int) (peakResidentKb() - peakBefore));
    // Kilobytes on both sides: 100 * 1024 is 100 MB. The bound applies to all three documents
    // together, as the peak is not reset between them.
    EXPECT_LT (peakResidentKb() - peakBefore, 100 * 1024);
}

TEST_F (PresetFixture, FilesUpToTheSizeBoundAreReadAndLargerOnesRefusedUnread)
{
    // A valid state padded with a comment to exactly the limit still loads.
    const std::string head = "<Parameters><PARAM id=\"threshold\" value=\"-40\"/><!--";
    const std::string tail = "--></Parameters>";
    const auto limit = (size_t) ParameterStateXml::maximumBytes;
    // The filler is whatever the limit leaves after head and tail, so the file has exactly the
    // permitted size. The assertion below guards this sum, without which the test might probe a
    // size that is merely close.
    const auto file = writeBytes (presetsDir().getChildFile ("big.qvnpreset"),
                                  head + std::string (limit - head.size() - tail.size(), 'c') + tail);
    ASSERT_EQ (file.getSize(), (juce::int64) limit);

    auto start = Clock::now();
    EXPECT_TRUE (presets().loadStateFromXmlFile (file));
    EXPECT_LT (millisecondsSince (start), 1000.0);
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);

    // One byte more and it is refused.
    writeBytes (file, head + std::string (limit - head.size() - tail.size() + 1, 'c') + tail);
    // Moved off -40, the value in the file, so that a load of the oversized file cannot go
    // unnoticed.
    set ("threshold", -10);
    EXPECT_FALSE (presets().loadStateFromXmlFile (file));
    EXPECT_FLOAT_EQ (value ("threshold"), -10.0f);

    // The most elements a file of that size can hold, all of them unknown: accepted or not, quick
    // and small, and never a partial load.
    const std::string entry = "<PARAM id=\"x\" value=\"1\"/>";
    std::string body = "<Parameters>";
    // The loop stops while at least 64 bytes are left. The closing text takes 48 of them, 35 for
    // the threshold and 13 for the end tag, so this file stays under the limit and cannot be
    // refused for its size.
    while (body.size() + entry.size() + 64 < limit)
        body += entry;
    // The threshold comes last, behind all the unknown entries, so a reader that gave up partway
    // and still reported success would leave it at -10.
    writeBytes (file, body + "<PARAM id=\"threshold\" value=\"-40\"/></Parameters>");

    const auto peakBefore = peakResidentKb();
    start = Clock::now();
    const auto loaded = presets().loadStateFromXmlFile (file);
    const auto ms = millisecondsSince (start);
    RecordProperty ("many_elements_ms", juce::String (ms, 3).toStdString());
    EXPECT_LT (ms, 1000.0);
    EXPECT_LT (peakResidentKb() - peakBefore, 100 * 1024);
    // Either outcome is allowed, but the value has to agree with the result that was returned.
    EXPECT_FLOAT_EQ (value ("threshold"), loaded ? -40.0f : -10.0f);
}

TEST_F (PresetFixture, Utf16FileWithByteOrderMarkLoads)
{
    const auto text = stateText ({ { "knee", "12" } });
    // The bytes FF FE announce little-endian UTF-16. The text is plain ASCII, so each character
    // becomes its own byte followed by a zero.
    std::string bytes = "\xff\xfe";
    for (auto c : text.toStdString())
    {
        bytes += c;
        bytes += '\0';
    }

    ASSERT_TRUE (presets().loadStateFromXmlFile (writeBytes (presetsDir().getChildFile ("wide.xml"), bytes)));
    EXPECT_FLOAT_EQ (value ("knee"), 12.0f);
}

//==============================================================================
TEST_F (PresetFixture, PresetMapSnapsClampsAndSkipsUnknownIdentifiers)
{
    const auto before = allValues();

    // One entry for each rule: -100 is clamped to -60, 0.83 snaps to the nearest step at 0.8, and
    // identifiers match by exact case. If case were ignored, the later "Threshold" entry would
    // leave -3 instead of -60.
    presets().applyPresetMap ({ { "threshold", -100.0f }, { "attack", 0.83f }, { "Threshold", -3.0f },
                                { "nonsense", 1.0f }, { "styleLock", 1.0f } });

    auto expected = before;
    expected["threshold"] = -60.0f;
    expected["attack"] = 0.8f;
    expected["styleLock"] = 1.0f;

    // Goes through all the parameters, so one that was not in the map but moved anyway is found
    // too. The tolerance allows for the rounding that snapping brings with it.
    for (const auto& [id, v] : expected)
        EXPECT_NEAR (value (id), v, 1.0e-5f) << id;

    // Applying a map changes values and nothing else; naming the preset is left to the caller.
    EXPECT_EQ (current(), (CurrentPreset { "Default (Clean Studio)", 0, false }));
}

//==============================================================================
TEST_F (PresetFixture, SavingAndLoadingOnePresetFileTakesMilliseconds)
{
    presets().loadFactoryPreset (6);
    const auto target = presetsDir().getChildFile ("Timed.qvnpreset");
    constexpr int runs = 50;

    std::vector<double> saveMs, loadMs;
    for (int i = 0; i < runs; ++i)
    {
        // The first save creates the file and the later ones replace it, so nearly all of the 50
        // samples measure a replacement.
        auto start = Clock::now();
        ASSERT_TRUE (presets().saveStateToXmlFile (target));
        saveMs.push_back (millisecondsSince (start));

        start = Clock::now();
        ASSERT_TRUE (presets().loadStateFromXmlFile (target));
        loadMs.push_back (millisecondsSince (start));
    }

    // Sorting puts the median at index 25 and the maximum at the end. The limits below use the
    // median, so one slow run on a busy machine does not fail the test.
    std::sort (saveMs.begin(), saveMs.end());
    std::sort (loadMs.begin(), loadMs.end());
    RecordProperty ("save_median_us", (int) (saveMs[runs / 2] * 1000.0));
    RecordProperty ("load_median_us", (int) (loadMs[runs / 2] * 1000.0));
    std::cout << "save median " << saveMs[runs / 2] << " ms (max " << saveMs.back() << "), load median "
              << loadMs[runs / 2] << " ms (max " << loadMs.back() << ")\n";

    // The message thread must not stall noticeably on a preset click.
    EXPECT_LT (loadMs[runs / 2], 50.0);
    EXPECT_LT (saveMs[runs / 2], 250.0);
}

//==============================================================================
// One element with 40,000 attributes (100,000 when files could be twice as large) passes every other check of the reader. Taken into the state,
// it froze the message thread for seconds on import and for far longer on every later save.
TEST_F (PresetFixture, DocumentWithTooManyAttributesIsRefusedWithoutStallingImportOrSaves)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters>\n  <PARAM id=\"threshold\" value=\"-40\"";
    for (int i = 0; i < 40000; ++i)
        text += " a" + std::to_string (i) + "=\"\"";
    text += "/>\n</Parameters>\n";
    // Forty thousand attributes of at most ten bytes come to less than 400 KB. Being under the
    // size bound proves that the refusal below comes from another check.
    ASSERT_LT (text.size(), (size_t) ParameterStateXml::maximumBytes);
    const auto file = writeBytes (home.folder().getChildFile ("Hostile.qvnpreset"), text);

    presets().loadFactoryPreset (4);
    const auto before = allValues();
    const auto fieldsBefore = current();

    auto start = Clock::now();
    // An assertion, because the timings that follow would be pointless, and possibly very long, if
    // the document had been taken.
    ASSERT_FALSE (presets().importPresetFile (file));
    EXPECT_LT (millisecondsSince (start), 1000.0);
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (current(), fieldsBefore);

    juce::MemoryBlock blob;
    start = Clock::now();
    // Host state and preset save are timed after the refusal, since attributes that had slipped
    // into the state would make both of them slow, not just the import.
    processor->getStateInformation (blob);
    EXPECT_LT (millisecondsSince (start), 1000.0);

    start = Clock::now();
    EXPECT_TRUE (presets().saveUserPreset ("After"));
    EXPECT_LT (millisecondsSince (start), 1000.0);
}

// The slowest document the reader takes: nearly as many attributes as it allows, with names as
// long as it allows, all alike but for their ends, values filling the bound on names and values,
// and text between elements (read, then dropped) up to the size bound. Loading it and saving the
// state it leaves takes milliseconds (the bench measures them); this guards against any step
// growing with the square of the attribute count again.
TEST_F (PresetFixture, LargestDocumentsTheReaderTakesLoadAndSaveQuickly)
{
    std::string text = "<Parameters><PARAM id=\"threshold\" value=\"-40\"";
    // The name is filled up to its limit: the last 8 bytes are the zero-padded number, and the
    // rest is the same in all 180. Comparing two of these names therefore runs through nearly
    // their whole length before it finds a difference.
    for (int i = 0; i < 180; ++i)
        text += " " + std::string ((size_t) ParameterStateXml::maximumNameBytes - 8, 'n') + juce::String::formatted ("%08d", i).toStdString()
                + "=\"" + std::string (40, 'v') + "\"";
    text += "/>";
    // The 13 bytes held back are the length of the end tag, so the text comes out at exactly the
    // size bound, as asserted below.
    text += std::string ((size_t) ParameterStateXml::maximumBytes - text.size() - 13, 't') + "</Parameters>";
    ASSERT_EQ (text.size(), (size_t) ParameterStateXml::maximumBytes);
    const auto file = writeBytes (home.folder().getChildFile ("Largest.xml"), text);

    auto start = Clock::now();
    ASSERT_TRUE (presets().importPresetFile (file));
    RecordProperty ("import_ms", juce::String (millisecondsSince (start), 3).toStdString());
    EXPECT_LT (millisecondsSince (start), 250.0);

    juce::MemoryBlock blob;
    start = Clock::now();
    processor->getStateInformation (blob);
    EXPECT_LT (millisecondsSince (start), 250.0);

    start = Clock::now();
    ASSERT_TRUE (presets().saveUserPreset ("Largest"));
    EXPECT_LT (millisecondsSince (start), 250.0);

    // A fresh processor starts from its defaults, so the -40 checked at the end can only have come
    // from the blob.
    QuorvaneAudioProcessor reopened;
    start = Clock::now();
    reopened.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_LT (millisecondsSince (start), 250.0);
    EXPECT_EQ (reopened.apvts.getRawParameterValue ("threshold")->load(), -40.0f);
}

// A state is read back only up to the size bound, so every state the reader takes must be written
// within it again: as a host blob and as a preset file. The writer escapes some characters into
// longer text (a quote becomes six bytes, a character outside ASCII a numeric reference), so a
// document under the bound can leave a state that would be written over it; such a document is
// refused at load, like any other the plug-in could not restore.
TEST_F (PresetFixture, EveryAcceptedDocumentSavesAndLoadsAgain)
{
    const auto bound = (size_t) ParameterStateXml::maximumBytes;
    // The note is in single quotes, so that a double quote can stand in it as one plain byte. It
    // grows to six when the state is written, which several cases below depend on.
    const std::string head = "<Parameters><PARAM id=\"threshold\" value=\"-40\" note='";
    const std::string tail = "'/></Parameters>";
    auto withNote = [&] (const std::string& piece, size_t times)
    {
        std::string note;
        for (size_t i = 0; i < times; ++i)
            note += piece;
        return head + note + tail;
    };

    // A full state as the host saves it (declaration and twenty parameters), and one lacking all
    // parameters but the threshold, each padded with unknown children up to the tag-end bound.
    auto withUnknownChildren = [] (std::string document, int tagEndsWanted)
    {
        // Each added child contributes one closing bracket, so counting up from those already in
        // the document ends exactly at the wanted number.
        std::string children;
        for (auto n = std::count (document.begin(), document.end(), '>'); n < tagEndsWanted; ++n)
            children += "<Extra/>";
        // The last "</" opens the end tag of the root, so the children go in as its last elements.
        const auto close = document.rfind ("</");
        return document.insert (close, children);
    };
    set ("threshold", -40);
    juce::MemoryBlock fullState;
    processor->getStateInformation (fullState);
    // The blob wraps the XML text in an eight-byte header and one terminating zero, so the text
    // starts at 8 and is 9 bytes shorter than the blob.
    const std::string fullText (static_cast<const char*> (fullState.getData()) + 8, fullState.getSize() - 9);

    // Raw size does not decide the outcome. 200000 quotes are 200000 bytes here but 1200000 when
    // written, and 150000 euro signs grow from 450000 bytes to 1050000, as each becomes &#8364;.
    // The two cases with unknown children differ in how many parameters they bring: the one with a
    // single parameter would gain the other nineteen when saved, each with a tag end of its own.
    struct Case { const char* what; std::string text; bool accepted; } cases[] = {
        { "genuine", stateText ({ { "threshold", "-40" }, { "ratio", "8" } }).toStdString(), true },
        { "full state with children up to the tag-end bound", withUnknownChildren (fullText, ParameterStateXml::maximumTagEnds), true },
        { "one parameter, children up to the tag-end bound", withUnknownChildren ("<Parameters><PARAM id=\"threshold\" value=\"-40\"/></Parameters>",
                                                                               ParameterStateXml::maximumTagEnds), false },
        { "long note well under the content bound", withNote ("n", (size_t) ParameterStateXml::maximumContentBytes - 4096), true },
        { "long note filling the content bound", withNote ("n", (size_t) ParameterStateXml::maximumContentBytes - 24), false },
        { "note the reader takes, but not with room for every parameter", withNote ("n", (size_t) ParameterStateXml::maximumContentBytes - 138), false },
        { "long note filling the bound", withNote ("n", bound - head.size() - tail.size()), false },
        { "quotes written six times longer", withNote ("\"", 200000), false },
        { "a few quotes", withNote ("\"", 100), true },
        { "names as long as the bound", "<Parameters><" + std::string ((size_t) ParameterStateXml::maximumNameBytes, 't') + " "
                                        + std::string ((size_t) ParameterStateXml::maximumNameBytes, 'n') + "=\"1\"/>"
                                        "<PARAM id=\"threshold\" value=\"-40\"/></Parameters>", true },
        { "more quotes than references a document may hold", withNote ("\"", ParameterStateXml::maximumReferences + 1), false },
        { "euro signs written as references", withNote ("\xe2\x82\xac", 150000), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_LE (c.text.size(), bound);
        // Preset 0 has its threshold at -18, which differs both from the -40 in the documents and
        // from the -15 of a fresh processor. The value alone therefore tells whether a document
        // was taken, refused or never reached.
        presets().loadFactoryPreset (0);
        const auto file = writeBytes (home.folder().getChildFile ("document.xml"), c.text);

        ASSERT_EQ (presets().importPresetFile (file), c.accepted);
        EXPECT_FLOAT_EQ (value ("threshold"), c.accepted ? -40.0f : -18.0f);
        // From here on the checks run for refused documents too; the state is then that of preset
        // 0, and it has to survive the same round trips.
        const auto loaded = allValues();

        // Reopening the project restores exactly this state.
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        // Nine bytes more than the bound, for the header and the closing zero around the text.
        EXPECT_LE (blob.getSize(), bound + 9);
        QuorvaneAudioProcessor reopened;
        reopened.setStateInformation (blob.getData(), (int) blob.getSize());
        for (const auto& [id, v] : loaded)
            EXPECT_EQ (reopened.apvts.getRawParameterValue (id)->load(), v) << id;

        // So does the preset saved from it.
        ASSERT_TRUE (presets().saveUserPreset ("Saved"));
        // Read directly after the save, while the new preset is still the current one; the factory
        // preset loaded next changes the index.
        const auto savedIndex = presets().currentIndex;
        presets().loadFactoryPreset (1);
        ASSERT_TRUE (presets().loadUserPreset (savedIndex));
        EXPECT_EQ (allValues(), loaded);

        // The host reads the same document as the file reader.
        QuorvaneAudioProcessor host;
        const auto documentBlob = hostBlobOf (c.text);
        host.setStateInformation (documentBlob.getData(), (int) documentBlob.getSize());
        EXPECT_EQ (host.apvts.getRawParameterValue ("threshold")->load(), c.accepted ? -40.0f : -15.0f);
    }
}

// A state only gets this large by hand now that loads refuse it; the saves still check what they
// write, so that no file is ever written that its own reader would refuse.
TEST_F (PresetFixture, StateTooLargeToReadBackIsNeverSaved)
{
    ASSERT_TRUE (presets().saveUserPreset ("Kept"));
    presets().saveUserDefault();
    const auto kept = presetsDir().getChildFile ("Kept.qvnpreset");
    const auto userDefault = appDataDir().getChildFile ("default_config.xml");
    const auto keptText = bytesOf (kept);
    const auto defaultText = bytesOf (userDefault);
    // Missing files read as empty text and would compare as equal later on, so both have to hold
    // something at this point.
    ASSERT_TRUE (keptText.isNotEmpty());
    ASSERT_TRUE (defaultText.isNotEmpty());

    presets().loadFactoryPreset (2);
    // Writes straight into the state tree and so bypasses the checks made on loading. The note
    // alone is as long as a whole document may be, so with anything around it the written text is
    // over the bound.
    processor->apvts.state.getChild (0).setProperty ("note", juce::String::repeatedString ("n", ParameterStateXml::maximumBytes), nullptr);

    EXPECT_FALSE (presets().saveUserPreset ("Big"));
    EXPECT_FALSE (presetsDir().getChildFile ("Big.qvnpreset").exists());
    // The failed save must not leave an entry in the list either, and the current preset stays the
    // factory one.
    EXPECT_EQ (presets().userPresets.size(), 1u);
    EXPECT_EQ (current(), (CurrentPreset { "Punchy Drum Bus", 2, false }));

    // Saving over an existing preset is the more dangerous case: the check has to come before the
    // old file is replaced.
    EXPECT_FALSE (presets().saveUserPreset ("Kept"));
    EXPECT_EQ (bytesOf (kept), keptText);

    presets().saveUserDefault();
    EXPECT_EQ (bytesOf (userDefault), defaultText);

    const auto exported = presets().exportPresetFile (home.folder().getChildFile ("Big.qvnpreset"));
    EXPECT_FALSE (exported.exists());

    // Searches the whole home folder, since the preset, the default and the export are written to
    // different places.
    EXPECT_EQ (temporaryFilesIn (home.folder()), 0);
}

// A save cut short by a crash or power loss leaves its temporary file behind; the preset list must
// never show it as a preset, and the preset it was replacing stays as it was.
TEST_F (PresetFixture, SaveInterruptedByACrashLeavesNothingThePresetListShows)
{
    set ("threshold", -33);
    ASSERT_TRUE (presets().saveUserPreset ("Drums"));
    const auto drums = presetsDir().getChildFile ("Drums.qvnpreset");
    const auto drumsText = bytesOf (drums);

    // Differs from the saved -33, so the old file would change visibly if an interrupted save had
    // reached it.
    set ("threshold", -44);
    // One name that already has a file and one that does not, so both replacing and creating are
    // interrupted.
    for (const char* name : { "Drums", "Bass" })
    {
        // The child process is killed by the kernel at its first write, after the temporary file
        // has been created: the state a crash leaves behind.
        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // Dispositions are inherited across fork, and an ignored signal would let the child
            // live on with a failed write. The default action is what ends it.
            std::signal (SIGXFSZ, SIG_DFL);
            rlimit noWrites { 0, 0 };
            setrlimit (RLIMIT_FSIZE, &noWrites);
            presets().saveUserPreset (name);
            // Reached only if the save was not interrupted. _exit leaves without running the
            // destructors and exit handlers that the child shares with the test runner, and the
            // parent then reports a normal exit as a failure.
            _exit (0);
        }

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << name << ": the save was not interrupted";
    }

    // More than the finished Drums file has to be there, otherwise nothing was left behind and the
    // checks on the list prove nothing.
    EXPECT_GT (presetsDir().getNumberOfChildFiles (juce::File::findFiles), 1) << "the crashed saves left their temporary files";

    presets().refreshUserPresets();
    ASSERT_EQ (presets().userPresets.size(), 1u);
    EXPECT_EQ (presets().userPresets[0].name, "Drums");
    EXPECT_EQ (bytesOf (drums), drumsText);

    // The next save of the same name goes through, and the list still shows only real presets.
    ASSERT_TRUE (presets().saveUserPreset ("Bass"));
    ASSERT_EQ (presets().userPresets.size(), 2u);
    // Bass was saved last but comes first, so the list is ordered by name and not by time of
    // saving.
    EXPECT_EQ (presets().userPresets[0].name, "Bass");
    EXPECT_EQ (presets().userPresets[1].name, "Drums");
}

//==============================================================================
// The reader once took an overlong sequence that the framework's writer then cut to a lone lead
// byte, so a preset saved from it was refused on its next load. Malformed UTF-8 is refused on
// every read path; every well-formed sequence loads, saves and loads again.
TEST_F (PresetFixture, MalformedUtf8IsRefusedOnEveryReadPathAndWellFormedTextSavesBack)
{
    // The tag name in the first case decodes loosely: C1 B2 gives 1 * 64 + 50 = 114, the letter r,
    // which has to be written as one byte. In the case before ASCII the literal is split in two,
    // because the A would otherwise be read as one more hex digit of the escape.
    struct Case { const char* what; std::string bytes; bool accepted; } cases[] = {
        // The document that was accepted and then saved as one its reader refused.
        { "overlong C1 B2 in a tag name", "<Parameters><P\xc1\xb2/></Parameters>", false },
        { "overlong C0 80 (zero)", "\xc0\x80", false },
        { "overlong E0 80 AF (slash)", "\xe0\x80\xaf", false },
        { "overlong F0 80 80 AF", "\xf0\x80\x80\xaf", false },
        { "overlong E0 9F BF (U+07FF)", "\xe0\x9f\xbf", false },
        { "surrogate ED A0 80 (U+D800)", "\xed\xa0\x80", false },
        { "surrogate ED BF BF (U+DFFF)", "\xed\xbf\xbf", false },
        { "surrogate pair in CESU-8", "\xed\xa0\xbd\xed\xb8\x80", false },
        { "above U+10FFFF: F4 90 80 80", "\xf4\x90\x80\x80", false },
        { "lead byte F5", "\xf5\x80\x80\x80", false },
        { "lead byte FF", "\xff", false },
        { "lead byte FE", "\xfe", false },
        { "five-byte form", "\xf8\x88\x80\x80\x80", false },
        { "stray continuation byte", "\x80", false },
        { "two stray continuation bytes", "a\xbf\xbf", false },
        { "two-byte sequence cut off", "\xc3 ", false },
        { "three-byte sequence cut off", "\xe2\x82 ", false },
        { "four-byte sequence cut off", "\xf0\x9f\x8e ", false },
        { "continuation byte missing before ASCII", "\xe2\x82" "A", false },
        { "two-byte, U+0080", "\xc2\x80", true },
        { "two-byte, e acute", "\xc3\xa9", true },
        { "three-byte, U+0800", "\xe0\xa0\x80", true },
        { "three-byte, euro sign", "\xe2\x82\xac", true },
        { "three-byte, U+D7FF", "\xed\x9f\xbf", true },
        { "three-byte, U+E000", "\xee\x80\x80", true },
        { "three-byte, U+FFFD", "\xef\xbf\xbd", true },
        { "four-byte, U+10000", "\xf0\x90\x80\x80", true },
        { "four-byte, G clef", "\xf0\x9d\x84\x9e", true },
        { "four-byte, U+10FFFF", "\xf4\x8f\xbf\xbf", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An entry that starts with the root tag is a complete document; the others are a few
        // bytes that are placed into a note attribute next to a valid threshold. If such a
        // document is refused, it can only be because of those bytes.
        const auto document = c.bytes.rfind ("<Parameters>", 0) == 0
            ? c.bytes
            : "<Parameters><PARAM id=\"threshold\" value=\"-40\" note=\"" + c.bytes + "\"/></Parameters>";
        const bool namesInTag = c.bytes.rfind ("<Parameters>", 0) == 0;

        presets().loadFactoryPreset (0);
        const auto before = allValues();
        const auto fieldsBefore = current();
        const auto file = writeBytes (home.folder().getChildFile ("document.xml"), document);

        // Preset file and import, one reader.
        EXPECT_EQ (presets().loadStateFromXmlFile (file), c.accepted);
        // Back to preset 0 between the two calls, so the import is judged on its own and not on
        // what the load before it left.
        presets().loadFactoryPreset (0);
        EXPECT_EQ (presets().importPresetFile (file), c.accepted);

        if (! c.accepted)
        {
            EXPECT_EQ (allValues(), before);
            EXPECT_EQ (current(), fieldsBefore);
        }
        else if (! namesInTag)
        {
            EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);
        }

        // What was taken saves as a user preset and loads again, the text included.
        if (c.accepted && ! namesInTag)
        {
            const auto loaded = allValues();
            ASSERT_TRUE (presets().saveUserPreset ("Saved"));
            const auto savedIndex = presets().currentIndex;
            presets().loadFactoryPreset (1);
            ASSERT_TRUE (presets().loadUserPreset (savedIndex));
            EXPECT_EQ (allValues(), loaded);
            // The written file may hold a numeric reference in place of the character, so the test
            // compares the decoded property and not the file's bytes.
            EXPECT_EQ (processor->apvts.state.getChild (0).getProperty ("note").toString().toStdString(), c.bytes);
        }

        // The user default reads the same way.
        presets().loadFactoryPreset (3);
        writeBytes (appDataDir().getChildFile ("default_config.xml"), document);
        // Loaded on top of preset 3, so the name "User Default" can appear only if the document
        // was taken. A refused one leaves the name as it was.
        presets().loadUserDefault();
        EXPECT_EQ (presets().currentPresetName == "User Default", c.accepted);

        // And so does the host's state.
        QuorvaneAudioProcessor host;
        const auto blob = hostBlobOf (document);
        host.setStateInformation (blob.getData(), (int) blob.getSize());
        // A host state that is refused leaves the new processor at its default of -15.
        EXPECT_EQ (host.apvts.getRawParameterValue ("threshold")->load(), c.accepted && ! namesInTag ? -40.0f : -15.0f);
        EXPECT_EQ (host.apvts.state.getChild (0).hasProperty ("note"), c.accepted && ! namesInTag);
    }
    appDataDir().getChildFile ("default_config.xml").deleteFile();
}

// A file marked as UTF-16 is read as such: a surrogate pair is one character, and a surrogate
// without its partner, a zero unit or an odd byte count is as malformed as broken UTF-8.
TEST_F (PresetFixture, Utf16FilesAreReadStrictly)
{
    auto utf16 = [] (const std::u16string& text, bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (auto unit : text)
        {
            // The unit 0xD834 splits into D8 and 34. Big-endian files store it in that order,
            // little-endian files as 34 D8.
            const auto high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };

    const std::u16string head = u"<Parameters><PARAM id=\"knee\" value=\"12\" note=\"";
    const std::u16string tail = u"\"/></Parameters>";

    struct Case { const char* what; std::u16string note; bool accepted; } cases[] = {
        { "plain", u"x", true },
        { "e acute", u"\u00e9", true },
        { "G clef as a surrogate pair", u"\U0001D11E", true },
        { "lone high surrogate", std::u16string (1, (char16_t) 0xd834) + u"x", false },
        { "lone low surrogate", std::u16string (1, (char16_t) 0xdd1e), false },
        { "swapped pair", std::u16string { (char16_t) 0xdd1e, (char16_t) 0xd834 }, false },
        { "zero unit", std::u16string (1, (char16_t) 0), false },
    };

    for (const auto bigEndian : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            // Reset before each case, or the 12 from an accepted document would hide that the next
            // one changed nothing.
            set ("knee", 3);
            const auto file = writeBytes (home.folder().getChildFile ("wide.xml"), utf16 (head + c.note + tail, bigEndian));
            ASSERT_EQ (presets().importPresetFile (file), c.accepted);
            EXPECT_FLOAT_EQ (value ("knee"), c.accepted ? 12.0f : 3.0f);

            if (c.accepted)
            {
                const auto note = processor->apvts.state.getChild (0).getProperty ("note").toString();
                EXPECT_TRUE (ParameterStateXml::isWellFormedUtf8 (note.toRawUTF8(), note.getNumBytesAsUTF8()));
                // Compared unit by unit, so the clef has to come back as its two surrogates in the
                // right order.
                EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (note.toUTF16().getAddress())), c.note);
                ASSERT_TRUE (presets().saveUserPreset ("Wide"));
                // Moved away again, so the 12 checked after the reload has to come from the saved
                // preset.
                set ("knee", 3);
                ASSERT_TRUE (presets().loadUserPreset (presets().currentIndex));
                EXPECT_FLOAT_EQ (value ("knee"), 12.0f);
                EXPECT_EQ (processor->apvts.state.getChild (0).getProperty ("note").toString(), note);
            }
        }

    // An odd count of bytes leaves half a unit.
    set ("knee", 3);
    // Mark and text together have an even number of bytes, and the single byte added at the end
    // makes it odd. The document in front of it is complete, so a reader that dropped the
    // remainder would take the file.
    const auto file = writeBytes (home.folder().getChildFile ("odd.xml"), utf16 (head + u"x" + tail, false) + "<");
    EXPECT_FALSE (presets().importPresetFile (file));
    EXPECT_FLOAT_EQ (value ("knee"), 3.0f);
}

// A document close to the bound on names and values, whose values are short ("1"): once the
// parameters change, every save writes them in full ("-15.30000019073486"). The state it left
// must still load from every such save (a fuzzing run found one that loaded, saved, and was then
// refused). The preset is saved after every parameter changed, and loaded again.
TEST_F (PresetFixture, DocumentsNearTheContentBoundLoadAgainAfterEveryValueWasWrittenInFull)
{
    std::vector<juce::String> ids;
    // The processor hands out its parameters by their base type, while the identifier is available
    // on the ranged type; a parameter of another kind is left out.
    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.push_back (ranged->getParameterID());

    std::string children;
    for (const auto& id : ids)
        children += "<PARAM id=\"" + id.toStdString() + "\" value=\"1\"/>";

    int taken = 0;
    // Steps of 11 bytes over the last 1600 below the bound give 146 documents, which run from some
    // that are taken to some that are refused, without the test having to know where the border
    // lies.
    for (int pad = ParameterStateXml::maximumContentBytes - 1600; pad < ParameterStateXml::maximumContentBytes; pad += 11)
    {
        SCOPED_TRACE (pad);
        presets().loadFactoryPreset (0);
        const auto text = "<Parameters><Note text=\"" + std::string ((size_t) pad, 'n') + "\"/>" + children + "</Parameters>";
        // A refusal is a valid answer here; what matters is that an accepted document can be saved
        // and loaded later.
        if (! presets().importPresetFile (writeBytes (home.folder().getChildFile ("near.xml"), text)))
            continue;

        ++taken;
        // The same normalised position for all of them, which the parameters turn into values of
        // their own. A text that grows from "1" to "-15.30000019073486" gains 17 characters, so
        // twenty such values would add 340 to the document.
        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (0.3137f);

        const auto changed = allValues();
        ASSERT_TRUE (presets().saveUserPreset ("Near"));
        const auto savedIndex = presets().currentIndex;
        presets().loadFactoryPreset (1);
        ASSERT_TRUE (presets().loadUserPreset (savedIndex));
        EXPECT_EQ (allValues(), changed);
    }

    // Without this the test would also pass if all the documents had been refused.
    EXPECT_GT (taken, 0);
}
