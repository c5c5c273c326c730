/*
 * Checks how the processor's parameters travel to the host and back as a binary blob: four magic
 * bytes, a little-endian byte count, XML text and a closing zero. The helpers build blobs from
 * text, extract the text again and snapshot the parameter values. Most tests hand a blob to
 * setStateInformation and read the values from apvts; many then save the result and restore it
 * into a second processor, since a state that was accepted must also survive the next save.
 * Documents that are malformed, too large or costly to parse are refused whole, and the earlier
 * values stay.
 */
#include <gtest/gtest.h>

#include "helpers/HostBlob.h"
#include "helpers/ProcessorFixture.h"
#include "processor/ParameterStateXml.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <chrono>

namespace
{
    juce::MemoryBlock stateOf (QuorvaneAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Skips the eight header bytes and leaves out the closing zero, hence the 9 taken from the
    // size. The blob must hold at least nine bytes.
    juce::String xmlTextOf (const juce::MemoryBlock& blob)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }

    juce::MemoryBlock blobFromText (const juce::String& text)
    {
        return hostBlobOf (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Snapshots the values keyed by ID, so two processors compare equal whatever the order of
    // their parameters. Every parameter must be a RangedAudioParameter known to apvts, because
    // both lookups are dereferenced directly.
    std::map<juce::String, float> valuesOf (QuorvaneAudioProcessor& p)
    {
        std::map<juce::String, float> values;
        for (auto* prm : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (prm);
            values[ranged->getParameterID()] = p.apvts.getRawParameterValue (ranged->getParameterID())->load();
        }
        return values;
    }

    // Times only the restore; the blob is built beforehand. The steady clock keeps changes to the
    // system time out of the result.
    double millisecondsToRestore (QuorvaneAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        const auto start = std::chrono::steady_clock::now();
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    // A state document that sets the threshold to -40 dB, written out to exactly numBytes with a comment.
    std::string paddedDocument (size_t numBytes)
    {
        // Head and tail take 51 + 16 = 67 bytes, so numBytes must be at least 67; a smaller value
        // would wrap the unsigned subtraction into a huge fill.
        const std::string head = "<Parameters><PARAM id=\"threshold\" value=\"-40\"/><!--";
        const std::string tail = "--></Parameters>";
        return head + std::string (numBytes - head.size() - tail.size(), 'c') + tail;
    }

    // One element carrying numAttributes attributes, the two of a genuine "PARAM" among them.
    std::string documentWithAttributes (int numAttributes)
    {
        std::string s = "<Parameters><PARAM id=\"threshold\" value=\"-40\"";
        // Counting starts at 2 because id and value are already there: asking for 4 adds a2 and
        // a3. The names must differ, since XML forbids repeating an attribute within an element.
        for (int i = 2; i < numAttributes; ++i)
            s += " a" + std::to_string (i) + "=\"\"";
        return s + "/></Parameters>";
    }

    // The exact text a new processor saves, with the children sorted by ID. Adding a parameter or
    // changing a default means updating this string, and the threshold of -15 is what later tests
    // expect when a document was refused.
    const char* const freshDocument =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>"
        // The framework's tree starts each value from the normalised default, and attack's skewed
        // mapping does not return exactly 10 in single precision.
        "<PARAM id=\"attack\" value=\"10.00000095367432\"/>"
        "<PARAM id=\"autoGain\" value=\"0.0\"/>"
        "<PARAM id=\"bandHigh\" value=\"20000.0\"/>"
        "<PARAM id=\"bandLow\" value=\"20.0\"/>"
        "<PARAM id=\"bypass\" value=\"0.0\"/>"
        "<PARAM id=\"chartEnable\" value=\"1.0\"/>"
        "<PARAM id=\"colorDelta\" value=\"0.0\"/>"
        "<PARAM id=\"colorDrive\" value=\"25.0\"/>"
        "<PARAM id=\"colorEnable\" value=\"1.0\"/>"
        "<PARAM id=\"colorImpact\" value=\"100.0\"/>"
        "<PARAM id=\"colorTone\" value=\"0.0\"/>"
        "<PARAM id=\"colorWarmth\" value=\"50.0\"/>"
        "<PARAM id=\"knee\" value=\"3.0\"/>"
        "<PARAM id=\"makeup\" value=\"0.0\"/>"
        "<PARAM id=\"mix\" value=\"100.0\"/>"
        "<PARAM id=\"ratio\" value=\"4.0\"/>"
        "<PARAM id=\"release\" value=\"100.0\"/>"
        "<PARAM id=\"style\" value=\"0.0\"/>"
        "<PARAM id=\"styleLock\" value=\"0.0\"/>"
        "<PARAM id=\"threshold\" value=\"-15.0\"/>"
        "</Parameters>";
}

TEST (HostState, FreshProcessorWritesTheExactBlob)
{
    QuorvaneAudioProcessor p;
    const auto blob = stateOf (p);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    // Eight header bytes and the closing zero make nine, so a larger blob is needed before the
    // fixed offsets below can be read and any text can exist.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The count covers the text alone, without the header or the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    EXPECT_EQ (xmlTextOf (blob), freshDocument);
}

TEST (HostState, RoundTripReproducesTheSameBytesAndValues)
{
    QuorvaneAudioProcessor source;
    ProcessorFixture::setParameter (source, "threshold", -22.7f);
    ProcessorFixture::setParameter (source, "style", 1.25f);
    ProcessorFixture::setParameter (source, "colorTone", -12.5f);
    ProcessorFixture::setParameter (source, "bypass", 1.0f);
    ProcessorFixture::setParameter (source, "bandHigh", 8000.0f);
    const auto blob = stateOf (source);

    QuorvaneAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    // Equal values are not enough: the bytes are compared as well, so repeated saves of an
    // unchanged project do not differ.
    EXPECT_EQ (valuesOf (restored), valuesOf (source));
    EXPECT_EQ (stateOf (restored), blob);

    // Restoring into itself is stable too.
    source.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (stateOf (source), blob);
    // The parameter is a float, and -22.7 has no exact form in single precision. Widened to double
    // and written out, it shows the digits of the nearest float.
    EXPECT_TRUE (xmlTextOf (blob).contains ("id=\"threshold\" value=\"-22.70000076293945\""));
}

TEST (HostState, MalformedBlobsChangeNothing)
{
    QuorvaneAudioProcessor p;
    ProcessorFixture::setParameter (p, "ratio", 8.0f);
    const auto before = valuesOf (p);
    // The processor holds ratio 8 and this document asks for 2, so a damaged copy that was applied
    // by mistake would show up in the values.
    const auto good = blobFromText ("<Parameters><PARAM id=\"ratio\" value=\"2.0\"/></Parameters>");

    // Returns a copy of the good blob with four bytes replaced at the offset, lowest byte first: 0
    // addresses the magic and 4 the count. The captured original stays intact for the next case.
    auto withInt = [&good] (int offset, juce::uint32 value)
    {
        auto b = good;
        juce::ByteOrder::littleEndianInt (static_cast<char*> (b.getData()) + offset);
        auto* d = static_cast<juce::uint8*> (b.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            d[i] = (juce::uint8) (value >> (8 * i));
        return b;
    };

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.emplace_back ("eight bytes", juce::MemoryBlock (good.getData(), 8));
    // Written lowest byte first this starts with 0x57 where the genuine magic has 0x56, so a
    // single wrong bit must be enough for a refusal.
    cases.emplace_back ("wrong magic", withInt (0, 0x21324357));
    cases.emplace_back ("zero count", withInt (4, 0));
    // Read as a signed integer, these four bytes are -1.
    cases.emplace_back ("negative count", withInt (4, 0xffffffffu));
    cases.emplace_back ("empty text", blobFromText (""));
    cases.emplace_back ("not xml", blobFromText ("hello world"));
    cases.emplace_back ("other root", blobFromText ("<Presets><PARAM id=\"ratio\" value=\"2.0\"/></Presets>"));
    cases.emplace_back ("entity declarations", blobFromText ("<!DOCTYPE Parameters [<!ENTITY a \"2.0\">]>"
                                                              "<Parameters><PARAM id=\"ratio\" value=\"&a;\"/></Parameters>"));

    juce::String deep;
    // 5000 opening tags without one closing tag: a reader that recurses for each level could run
    // out of stack before it noticed the missing ends.
    for (int i = 0; i < 5000; ++i) deep << "<Parameters>";
    cases.emplace_back ("deep nesting", blobFromText (deep));

    // The same processor takes all the cases in turn, so a change that one of them let through
    // would also fail the cases after it.
    for (const auto& [name, blob] : cases)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (valuesOf (p), before) << name;
    }

    // A null pointer with a positive size has to be refused before any byte of the header is read.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (valuesOf (p), before);
}

TEST (HostState, CountLargerThanTheBytesIsCutToTheBytesPresent)
{
    QuorvaneAudioProcessor p;
    auto blob = blobFromText ("<Parameters><PARAM id=\"ratio\" value=\"2.0\"/></Parameters>");
    auto* d = static_cast<juce::uint8*> (blob.getData());
    // This sets the count to 0x7fffffff, the largest positive int, so it passes a sign check and
    // has to be limited by the size of the blob itself.
    d[4] = 0xff; d[5] = 0xff; d[6] = 0xff; d[7] = 0x7f;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.apvts.getRawParameterValue ("ratio")->load(), 2.0f);
}

TEST (HostState, RootTagMatchesIgnoringCaseAndIsKept)
{
    QuorvaneAudioProcessor p;
    const auto blob = blobFromText ("<PARAMETERS><PARAM id=\"knee\" value=\"6.0\"/></PARAMETERS>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.apvts.getRawParameterValue ("knee")->load(), 6.0f);
    // The root's spelling comes from the restored document, so the next save writes it in capitals
    // too.
    EXPECT_TRUE (xmlTextOf (stateOf (p)).contains ("<PARAMETERS>"));
}

TEST (HostState, MissingChildrenKeepTheirValuesAndAreAppended)
{
    QuorvaneAudioProcessor p;
    // 150 differs from the default of 100, which lets the check below tell a kept value from one
    // that was reset.
    ProcessorFixture::setParameter (p, "colorImpact", 150.0f);

    juce::String doc ("<Parameters>");
    for (auto* prm : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (prm)->getParameterID();
        // Every parameter except colorImpact gets an entry. Apart from threshold they all receive
        // 0.5, which need not lie within a parameter's range; only threshold and colorImpact are
        // checked.
        if (id != "colorImpact")
            doc << "<PARAM id=\"" << id << "\" value=\"" << (id == "threshold" ? "-20.0" : "0.5") << "\"/>";
    }
    doc << "<Extra keep=\"yes\"/></Parameters>";

    const auto blob = blobFromText (doc);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.apvts.getRawParameterValue ("colorImpact")->load(), 150.0f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("threshold")->load(), -20.0f);

    const auto text = xmlTextOf (stateOf (p));
    // The save keeps the document's own children in their order, including the unknown Extra
    // element, and adds the missing parameter after them.
    EXPECT_LT (text.indexOf ("id=\"threshold\""), text.indexOf ("<Extra"));
    EXPECT_LT (text.indexOf ("<Extra"), text.indexOf ("id=\"colorImpact\""));
    EXPECT_TRUE (text.contains ("<Extra keep=\"yes\"/>"));
}

TEST (HostState, ValuesAreReadAsNumbersThenClampedAndSnapped)
{
    QuorvaneAudioProcessor p;
    const auto blob = blobFromText ("<Parameters><PARAM id=\"ratio\" value=\"abc\"/>"
                                    "<PARAM id=\"threshold\" value=\"  -24.04\"/>"
                                    "<PARAM id=\"attack\" value=\"9999\"/></Parameters>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    // Text without a number reads as 0, which is then clamped to the ratio's lower limit of 1; it
    // does not leave the old value in place. In the same way 9999 for attack ends at its upper
    // limit of 200.
    EXPECT_EQ (p.apvts.getRawParameterValue ("ratio")->load(), 1.0f);
    // -24.04 snaps to -24.0 on a 0.1 grid. The tolerance allows for the rounding error of the
    // snapping arithmetic.
    EXPECT_NEAR (p.apvts.getRawParameterValue ("threshold")->load(), -24.0f, 1.0e-5f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("attack")->load(), 200.0f);

    const auto ratioBlob = blobFromText ("<Parameters><PARAM id=\"ratio\" value=\"4.04\"/></Parameters>");
    p.setStateInformation (ratioBlob.getData(), (int) ratioBlob.getSize());
    EXPECT_EQ (p.apvts.getRawParameterValue ("ratio")->load(), 4.0f);
    // The save holds the snapped number, not the 4.04 that arrived, so a second restore has
    // nothing left to correct.
    EXPECT_TRUE (xmlTextOf (stateOf (p)).contains ("id=\"ratio\" value=\"4.0\""));
}

TEST (HostState, RestoringLeavesThePresetNameAlone)
{
    QuorvaneAudioProcessor p;
    const auto name = p.presetManager.currentPresetName;
    const auto blob = blobFromText ("<Parameters><PARAM id=\"knee\" value=\"6.0\"/></Parameters>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.presetManager.currentPresetName, name);
}

// Hosts hand back whatever a project holds; a blob is held to the same bound as a state file, so a
// huge one costs nothing to refuse and no state is taken that would be saved too large to restore.
TEST (HostState, BlobTextsOverTheBoundAreRefusedUnread)
{
    const auto bound = (size_t) ParameterStateXml::maximumBytes;

    // The bound counts bytes of text and is inclusive. All three documents are valid XML with the
    // same threshold, so size alone decides whether they are applied.
    struct Case { const char* what; std::string text; bool applied; } cases[] = {
        { "exactly at the bound", paddedDocument (bound), true },
        { "one byte over", paddedDocument (bound + 1), false },
        { "sixteen times the bound", paddedDocument (16 * bound), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuorvaneAudioProcessor p;
        const auto blob = blobFromText (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()));
        const auto ms = millisecondsToRestore (p, blob);
        // -40 shows that the document was applied; -15 is the default of a new processor and shows
        // that it was not.
        EXPECT_EQ (p.apvts.getRawParameterValue ("threshold")->load(), c.applied ? -40.0f : -15.0f);

        if (! c.applied)
        {
            // Reading sixteen times the permitted text would take time, so the limit holds only if
            // the size is tested before parsing. The accepted document is not timed.
            EXPECT_LT (ms, 100.0) << "refused unread";
        }

        // Whatever was taken comes back from the next host save.
        QuorvaneAudioProcessor reopened;
        const auto saved = stateOf (p);
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (valuesOf (reopened), valuesOf (p));
    }
}

TEST (HostState, ElementsWithMoreAttributesThanTheBoundAreRefusedQuickly)
{
    const auto bound = ParameterStateXml::maximumAttributes;

    struct Case { int attributes; bool applied; } cases[] = {
        { bound / 2, true },
        { bound + 1, false },
        { 40000, false }, // it took seconds to read and a minute to save again
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        QuorvaneAudioProcessor p;
        const auto text = documentWithAttributes (c.attributes);
        // Keeps the text within the size bound, so a refusal here can only come from the number of
        // attributes.
        ASSERT_LE (text.size(), (size_t) ParameterStateXml::maximumBytes);

        EXPECT_LT (millisecondsToRestore (p, blobFromText (juce::String (text))), 1000.0);
        // An assertion, not an expectation: if the 40000 attributes were taken after all, the test
        // ends here and does not go on to the slow save.
        ASSERT_EQ (p.apvts.getRawParameterValue ("threshold")->load(), c.applied ? -40.0f : -15.0f);

        const auto start = std::chrono::steady_clock::now();
        const auto saved = stateOf (p);
        const std::chrono::duration<double, std::milli> saving = std::chrono::steady_clock::now() - start;
        EXPECT_LT (saving.count(), 1000.0);

        QuorvaneAudioProcessor reopened;
        EXPECT_LT (millisecondsToRestore (reopened, saved), 1000.0);
        EXPECT_EQ (valuesOf (reopened), valuesOf (p));
    }
}

// The next host save writes a declaration and the parameters the document lacked, so a document
// close to the bound is taken only when the state it leaves can be restored from that save.
TEST (HostState, EveryBlobTakenNearTheAttributeBoundIsRestoredFromTheNextSave)
{
    const auto bound = ParameterStateXml::maximumAttributes;
    int taken = 0;

    // Tries 41 counts, from 120 below the bound up to the bound itself. The document lacks 19 of
    // the 20 parameters, so a save adds 19 * 2 = 38 attributes plus the declaration's version and
    // encoding, 40 in all, which falls well inside this window.
    for (int attributes = bound - 120; attributes <= bound; attributes += 3)
    {
        SCOPED_TRACE (attributes);
        QuorvaneAudioProcessor p;
        const auto blob = blobFromText (juce::String (documentWithAttributes (attributes)));
        p.setStateInformation (blob.getData(), (int) blob.getSize());

        // A refusal is a valid outcome at any of these counts; the test only demands that whatever
        // was accepted can be restored from its own save.
        if (p.apvts.getRawParameterValue ("threshold")->load() != -40.0f)
            continue;

        ++taken;
        QuorvaneAudioProcessor reopened;
        const auto saved = stateOf (p);
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_EQ (valuesOf (reopened), valuesOf (p));
        EXPECT_EQ (stateOf (reopened), saved);
    }

    // Without this the test would also pass if every document had been refused and nothing had
    // been compared.
    EXPECT_GT (taken, 0);
}

// Small documents that made the framework's reader or writer stall, exhaust memory or throw. Each
// is refused as it arrives, quickly, and leaves the state as it was.
TEST (HostState, DocumentsThatWouldStallOrCrashTheFrameworkAreRefusedQuickly)
{
    auto repeated = [] (const std::string& piece, int times)
    {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return s;
    };

    // Each document below carries this valid threshold of -40 beside its harmful part, so one that
    // was accepted even partly would change the values.
    const std::string param = "<PARAM id=\"threshold\" value=\"-40\"/>";

    std::string wrapped;
    // Values of 60 characters make the writer break the line between attributes. With a tag name
    // of 50000 characters, 900 such lines would need about 45 million characters of indentation.
    for (int i = 0; i < 900; ++i)
        wrapped += " a" + std::to_string (i) + "=\"" + std::string (60, 'v') + "\"";

    struct Case { const char* what; std::string text; } cases[] = {
        // The value tree takes the size before the dot as the size of binary data to allocate.
        { "binary attribute claiming a negative size", "<Parameters><PARAM id=\"threshold\" value=\"-40\" base64:x=\"-8.\"/></Parameters>" },
        { "binary attribute claiming 20 MB", "<Parameters><PARAM id=\"threshold\" value=\"-40\" base64:x=\"20000000.\"/></Parameters>" },
        // Every parameter-entity token of a DTD is expanded with a search of all the others.
        { "DTD of 20,000 tokens", "<!DOCTYPE Parameters [ " + repeated ("%a; ", 20000) + "]><Parameters>" + param + "<a b=\"&x;\"/></Parameters>" },
        // The parser appends every reference to its value on its own, copying the value each time.
        { "100,000 references in one value", "<Parameters>" + param + "<a b=\"" + repeated ("&amp;", 100000) + "\"/></Parameters>" },
        // Each wrapped attribute is written indented by the length of its element's tag name.
        { "long tag name with many attributes", "<Parameters>" + param + "<" + std::string (50000, 't') + wrapped + "/></Parameters>" },
        // Names are pooled, each compared character by character with the others.
        { "attribute name longer than the bound", "<Parameters>" + param + "<a " + std::string (ParameterStateXml::maximumNameBytes + 1, 'n') + "=\"\"/></Parameters>" },
        { "tag name longer than the bound", "<Parameters>" + param + "<" + std::string (ParameterStateXml::maximumNameBytes + 1, 't') + "/></Parameters>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each text fits the size bound, so the refusal has to come from a check of the content.
        ASSERT_LE (c.text.size(), (size_t) ParameterStateXml::maximumBytes);
        QuorvaneAudioProcessor p;
        const auto before = valuesOf (p);

        EXPECT_LT (millisecondsToRestore (p, blobFromText (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()))), 100.0);
        EXPECT_EQ (valuesOf (p), before);
        // A small save shows that no long name or value from the refused document stayed in the
        // tree, which comparing parameter values alone would miss.
        EXPECT_LT (stateOf (p).getSize(), 2000u);
    }
}

// An exponent of ten or more digits overflowed the framework's number reader (undefined behaviour
// that UBSan reports). Such texts read as the exponent's limit, everything else as before.
TEST (HostState, ValueTextsReadAsBeforeAndOverlongExponentsReadAsTheirLimit)
{
    // Most rows end on a limit of the parameter's range, 0 to 2 for style, -60 to 0 for threshold
    // and 1 to 20 for ratio, which shows the direction in which the text was read. For example,
    // 1e9999999999 reads as infinite and clamps to 2 for style, while -1e-9999999999 shrinks to
    // nothing and gives 0 for threshold. The nan rows read as 0 and clamp to the ratio's 1.
    struct Case { const char* id; const char* text; float expected; } cases[] = {
        { "style", "1e9999999999", 2.0f },
        { "style", "-1e9999999999", 0.0f },
        { "threshold", "1e9999999999", 0.0f },
        { "threshold", "-1e9999999999", -60.0f },
        { "threshold", "-1E+99999999999999999999", -60.0f },
        { "threshold", "-1e-9999999999", 0.0f },
        { "ratio", "7e-00000000000000000000000000", 7.0f },   // leading zeros count for nothing
        { "ratio", "5E+0000000000012", 20.0f },
        { "ratio", "  3.25e0000000000", 3.2999999523162842f }, // snapped to the 0.1 grid (single precision)
        { "ratio", "0e9999999999", 20.0f },                    // like 0e400 in the framework: infinite
        { "ratio", ".e9999999999", 1.0f },                    // no digit: no number, so no exponent
        { "ratio", "e9999999999", 1.0f },
        { "ratio", "1e999999999", 20.0f },                     // nine digits: read as before
        { "ratio", "1e-999999999", 1.0f },
        { "ratio", "nan", 1.0f },
        { "ratio", "-NaN", 1.0f },
        { "ratio", "inf", 20.0f },
        { "ratio", "4.04", 4.0f },
        { "ratio", "abc", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " = " + c.text);
        QuorvaneAudioProcessor p;
        const auto blob = blobFromText (juce::String ("<Parameters><PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/></Parameters>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.apvts.getRawParameterValue (c.id)->load(), c.expected);

        // The state keeps no text the reader cannot take, and comes back the same from a save.
        const auto saved = stateOf (p);
        // The save has to hold the number that was applied, not the incoming text, or the overlong
        // exponent would come back with the next restore.
        EXPECT_FALSE (xmlTextOf (saved).contains ("9999999999"));
        QuorvaneAudioProcessor reopened;
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (valuesOf (reopened), valuesOf (p));
    }
}

TEST (HostState, ReadableValueTextChangesOnlyWhatTheFrameworkCannotRead)
{
    // An exponent with more than nine digits after its leading zeros becomes 999999999, while the
    // sign, the zeros and any trailing text stay: +0012345678901 turns into +00999999999.
    // 0000000000000123 is long but small, so it is left alone. A text that starts with nan, in any
    // case and after spaces or a sign, is replaced whole by 0. Where no digit comes before the e
    // there is no number, and the text passes unchanged.
    struct Case { const char* text; const char* readable; } cases[] = {
        { "1e9999999999", "1e999999999" },
        { "-2.5E-12345678901x", "-2.5E-999999999x" },
        { " +7.e+0012345678901", " +7.e+00999999999" },
        { "1e0000000000000123", "1e0000000000000123" },
        { "1e123456789", "1e123456789" },
        { "nan", "0" },
        { " -nAn(1)", "0" },
        { "na", "na" },
        { "e12345678901", "e12345678901" },
        { "-.e12345678901", "-.e12345678901" },
        { "inf", "inf" },
        { "4.04", "4.04" },
        { "", "" },
        { "1.2.3e12345678901", "1.2.3e12345678901" }, // the reader stops at the second point
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterStateXml::readableValueText (c.text), juce::String (c.readable)) << c.text;
}
