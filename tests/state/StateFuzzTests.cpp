#include <gtest/gtest.h>

#include "processor/ParameterStateXml.h"
#include "processor/QuorvaneAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Hosts hand setStateInformation whatever bytes an old project holds. Every blob here is checked
// against an independent reading of the host state format: a rejected blob leaves every parameter
// as it was, an accepted one sets exactly the parameters its document names.
namespace
{
    using Bytes = std::vector<uint8_t>;
    using Values = std::map<juce::String, float>;

    constexpr uint32_t stateMagic = 0x21324356;

    void putLittleEndian (Bytes& b, size_t offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[offset + (size_t) i] = (uint8_t) (v >> (8 * i));
    }

    uint32_t readLittleEndian (const Bytes& b, size_t offset)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (uint32_t) b[offset + (size_t) i] << (8 * i);
        return v;
    }

    Bytes blobOf (const std::string& text, bool terminated = true)
    {
        Bytes b (8);
        putLittleEndian (b, 0, stateMagic);
        putLittleEndian (b, 4, (uint32_t) text.size());
        b.insert (b.end(), text.begin(), text.end());
        if (terminated)
            b.push_back (0);
        return b;
    }

    // Small, fully specified generator so the cases are the same on every machine.
    struct Dice
    {
        explicit Dice (uint32_t seed) : engine (seed) {}
        uint32_t next() { return (uint32_t) engine(); }
        int below (int n) { return n <= 0 ? 0 : (int) (next() % (uint32_t) n); }
        bool chance (int percent) { return below (100) < percent; }
        template <typename T, size_t N> const T& pick (const T (&table)[N]) { return table[(size_t) below ((int) N)]; }
        std::mt19937 engine;
    };

    const char* const parameterIds[] = {
        "threshold", "ratio", "attack", "release", "knee", "makeup", "mix", "style", "styleLock", "autoGain",
        "colorEnable", "colorDrive", "colorWarmth", "colorTone", "colorImpact", "bandLow", "bandHigh",
        "bypass", "colorDelta", "chartEnable",
    };

    // Every parameter away from its default, so that "left alone" and "reset" look different.
    const std::pair<const char*, const char*> baselineValues[] = {
        { "threshold", "-30.5" }, { "ratio", "6.0" }, { "attack", "25.3" }, { "release", "250.0" },
        { "knee", "6.0" }, { "makeup", "3.5" }, { "mix", "80.0" }, { "style", "1.25" },
        { "styleLock", "1.0" }, { "autoGain", "1.0" }, { "colorEnable", "0.0" }, { "colorDrive", "40.0" },
        { "colorWarmth", "30.0" }, { "colorTone", "-10.0" }, { "colorImpact", "150.0" }, { "bandLow", "100.0" },
        { "bandHigh", "8000.0" }, { "bypass", "1.0" }, { "colorDelta", "1.0" }, { "chartEnable", "0.0" },
    };

    std::string baselineDocument()
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>";
        for (const auto& [id, value] : baselineValues)
            s += std::string ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
        return s + "</Parameters>";
    }

    const char* const rootTags[] = {
        "Parameters", "Parameters", "Parameters", "PARAMETERS", "parameters", "pArAmEtErS", "Parameter",
        "Parameterss", "Params", "PARAM", "State", "Parameters:x", "Paramètres", "_Parameters",
    };

    const char* const childIds[] = {
        "threshold", "ratio", "attack", "release", "knee", "makeup", "mix", "style", "styleLock", "autoGain",
        "colorEnable", "colorDrive", "colorWarmth", "colorTone", "colorImpact", "bandLow", "bandHigh",
        "bypass", "colorDelta", "chartEnable", "Ratio", "MIX", "ratio ", " ratio", "", "gain", "byps",
        "threshold\xc3", "r&#97;tio", "&#x72;atio", "colorImpact\xf0\x9f\x8e\x9b",
    };

    const char* const valueTexts[] = {
        "0", "1", "-1", "0.5", "4.04", "4.05", "7.25", "100", "-15.3", "20000", "19999.5", "0.04", "5",
        "1e3", "1E-3", "-1e3", "+5", "-0", " 7", "\t8", "\n9", "  -12.75", "1,5", "0x1F", "..5", "--3",
        "4.0abc", "abc", "", " ", "FET", "On", "true", "nan", "NaN", "-nan", "nan(0x1)", "inf", "-inf",
        "Infinity", "-INF", "1e999", "-1e999", "1e-999", "99999999999999999999999999999",
        "0.00000000000000000000000000001", "1e9999999999", "-2e-99999999999", "5E+0000000000012", "0e12345678901",
        ".5e99999999999999999999", "&#52;", "4&#46;5", "&amp;", "&lt;5", "&#xFFFFFFFF;", "&#0;1",
        "&#-1;", "&unknown;", "&#1633;", "\xd9\xa3", "\xef\xbc\x91", "\xff\xfe", "\xc3", "1\xe2\x82",
    };

    const char* const junkPieces[] = {
        "<!-- c -->", "<!-- <PARAM id=\"ratio\" value=\"9\"/> -->", "<![CDATA[<PARAM id=\"ratio\" value=\"9\"/>]]>",
        "<?pi x?>", "text", "&amp;", "&bogus;", "<FOO id=\"ratio\" value=\"11\"/>", "<PARAM/>",
        "<PARAM id=\"mix\"><PARAM id=\"ratio\" value=\"12\"/></PARAM>", "<PARAM id=\"knee\" value=\"2\" value=\"9\"/>",
        "<PARAM value=\"3\" id=\"knee\" extra=\"&quot;x&quot;\"/>", "<", ">", "</PARAM>", "</Parameters>",
        "<PARAM id='ratio' value='8'/>", "<PARAM id=ratio value=8/>", "<PARAM id=\"ratio\" value=\"9\">",
        "\xff", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "<\xc3\xa9l\xc3\xa9ment/>",
    };

    std::string randomDocument (Dice& dice)
    {
        std::string s;
        if (dice.chance (70))
            s += dice.chance (90) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " : "<?xml version=\"1.0\" encoding=\"latin-1\"?>";
        if (dice.chance (5))
            s += "<!DOCTYPE Parameters [ <!ELEMENT Parameters ANY> ]>";

        const std::string root = dice.pick (rootTags);
        s += "<" + root;
        if (dice.chance (10))
            s += " id=\"ratio\" value=\"9\"";
        s += ">";

        const int children = dice.below (28);
        for (int i = 0; i < children; ++i)
        {
            if (dice.chance (12))
            {
                s += dice.pick (junkPieces);
                continue;
            }

            s += dice.chance (95) ? "<PARAM" : "<Other";
            const bool valueFirst = dice.chance (10);
            const std::string value = dice.pick (valueTexts);
            if (valueFirst && dice.chance (90))
                s += " value=\"" + value + "\"";
            if (dice.chance (97))
                s += std::string (" id=\"") + dice.pick (childIds) + "\"";
            if (! valueFirst && dice.chance (90))
                s += " value=\"" + value + "\"";
            if (dice.chance (5))
                s += " note=\"x\"";
            s += "/>";
        }

        if (dice.chance (95))
            s += "</" + root + ">";
        return s;
    }

    // Replaces, inserts, deletes or duplicates bytes; the header is left alone in most mutants so
    // that the damage reaches the XML reader.
    Bytes mutate (Bytes b, Dice& dice)
    {
        static const uint8_t specials[] = { '<', '>', '/', '"', '\'', '=', '&', ';', '!', '?', '[', ']', '-', ' ',
                                            0, 0xff, 0xc3, 0x80, 0xf0, '0', '9', '.', 'e' };
        const size_t protectedBytes = dice.chance (80) ? 8 : 0;
        const int operations = 1 + dice.below (6);

        for (int i = 0; i < operations && b.size() > protectedBytes; ++i)
        {
            const auto span = (int) (b.size() - protectedBytes);
            const auto at = protectedBytes + (size_t) dice.below (span);

            switch (dice.below (6))
            {
                case 0: b[at] ^= (uint8_t) (1u << dice.below (8)); break;
                case 1: b[at] = dice.pick (specials); break;
                case 2: b.insert (b.begin() + (long) at, (uint8_t) dice.below (256)); break;
                case 3: b.erase (b.begin() + (long) at, b.begin() + (long) std::min (b.size(), at + 1 + (size_t) dice.below (12))); break;
                case 4:
                {
                    const auto length = std::min (b.size() - at, (size_t) 1 + (size_t) dice.below (40));
                    const Bytes piece (b.begin() + (long) at, b.begin() + (long) (at + length));
                    b.insert (b.begin() + (long) (protectedBytes + (size_t) dice.below (span)), piece.begin(), piece.end());
                    break;
                }
                default: b.resize (protectedBytes + (size_t) dice.below (span)); break;
            }
        }

        return b;
    }

    // Standard UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no stray or missing
    // continuation bytes.
    bool isStandardUtf8 (const std::string& in)
    {
        size_t i = 0;

        while (i < in.size())
        {
            const auto b0 = (unsigned char) in[i];
            size_t length = b0 < 0x80 ? 1 : b0 >= 0xc2 && b0 < 0xe0 ? 2 : b0 >= 0xe0 && b0 < 0xf0 ? 3 : b0 >= 0xf0 && b0 < 0xf5 ? 4 : 0;
            bool ok = length > 0 && i + length <= in.size();

            for (size_t k = 1; ok && k < length; ++k)
                ok = ((unsigned char) in[i + k] & 0xc0) == 0x80;

            if (ok && length > 1)
            {
                uint32_t cp = b0 & (0x7f >> length);
                for (size_t k = 1; k < length; ++k)
                    cp = (cp << 6) | ((unsigned char) in[i + k] & 0x3f);
                const uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
                ok = cp >= smallest[length] && cp <= 0x10ffff && ! (cp >= 0xd800 && cp <= 0xdfff);
            }

            if (! ok)
                return false;

            i += length;
        }

        return true;
    }

    // A number text whose exponent has more than nine significant digits reads as one whose
    // exponent is nine nines: beyond the range of a double either way.
    juce::String withReadableExponent (const juce::String& text)
    {
        const auto s = text.toStdString();
        const auto e = s.find_first_of ("eE");
        if (e == std::string::npos)
            return text;

        auto digits = e + 1 < s.size() && (s[e + 1] == '+' || s[e + 1] == '-') ? e + 2 : e + 1;
        while (digits < s.size() && s[digits] == '0')
            ++digits;
        auto end = digits;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9')
            ++end;

        return end - digits > 9 ? juce::String (s.substr (0, digits) + "999999999" + s.substr (end)) : text;
    }

    // What a host state reader must do with a blob, worked out without the plug-in's own reader.
    struct Expectation
    {
        bool mayKeep = true;                // all parameters as they were
        std::optional<Values> applied;      // or exactly these values
    };

    class StateFuzz : public ::testing::Test
    {
    protected:
        StateFuzz()
        {
            for (auto* p : processor.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                parameters[ranged->getParameterID()] = ranged;
            }

            baseline = blobOf (baselineDocument());
            feed (baseline);
            baselineValuesNow = values();
        }

        Values values() const
        {
            Values v;
            for (const auto& [id, p] : parameters)
                v[id] = processor.apvts.getRawParameterValue (id)->load();
            return v;
        }

        // The bytes are copied into an allocation of exactly their size, so that any read past
        // them is an AddressSanitizer error.
        void feed (const Bytes& blob)
        {
            std::unique_ptr<uint8_t[]> exact (new uint8_t[blob.size()]);
            if (! blob.empty())
                std::memcpy (exact.get(), blob.data(), blob.size());
            processor.setStateInformation (exact.get(), (int) blob.size());
        }

        // The value a parameter ends up with when a document gives it this text: read as a number
        // (no number reads as 0), then clamped and snapped the way the parameter does.
        float settle (const juce::RangedAudioParameter& p, const juce::String& text) const
        {
            auto v = (float) withReadableExponent (text).getDoubleValue();
            if (std::isnan (v))
                v = 0.0f;
            const auto once = p.convertFrom0to1 (p.convertTo0to1 (v));
            return p.convertFrom0to1 (p.convertTo0to1 (once));
        }

        Expectation expectationFor (const Bytes& blob, const Values& before) const
        {
            Expectation rejected;

            if (blob.size() < 9 || readLittleEndian (blob, 0) != stateMagic)
                return rejected;

            const auto count = (int32_t) readLittleEndian (blob, 4);
            if (count <= 0 || blob[8] == 0)
                return rejected;

            const auto available = std::min ((size_t) count, blob.size() - 8);
            if (available > (size_t) ParameterStateXml::maximumBytes)
                return rejected;
            std::string bytes (reinterpret_cast<const char*> (blob.data()) + 8, available);
            bytes = bytes.c_str(); // a zero byte ends the text
            if (! isStandardUtf8 (bytes))
                return rejected;
            const auto text = juce::String::fromUTF8 (bytes.c_str(), (int) bytes.size());

            // Refused unparsed: a DTD (and with it every entity declaration), binary attributes, and
            // more markup than any state needs.
            if (text.contains ("<!DOCTYPE") || text.contains ("base64:"))
                return rejected;

            const auto tagEnds = std::count (bytes.begin(), bytes.end(), '>');
            const auto equalsSigns = std::count (bytes.begin(), bytes.end(), '=');
            const auto references = std::count (bytes.begin(), bytes.end(), '&');
            if (tagEnds > ParameterStateXml::maximumTagEnds || equalsSigns > ParameterStateXml::maximumAttributes
                || references > ParameterStateXml::maximumReferences)
                return rejected;

            // The only processing instruction allowed is the leading declaration.
            auto body = text.trimStart();
            if (body.startsWith ("<?xml"))
                body = body.fromFirstOccurrenceOf ("?>", false, false);
            if (body.contains ("<?"))
                return rejected;

            const auto xml = juce::XmlDocument (text + " ").getDocumentElement();
            if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("Parameters") || longestName (*xml) > ParameterStateXml::maximumNameBytes
                || contentBytes (*xml) > ParameterStateXml::maximumContentBytes || ! keepsEveryText (*xml))
                return rejected;

            Expectation e;
            // Past the markup bounds nothing reaches here, so an accepted document is always applied;
            // but one close to them may also be refused, since the next save would write the state
            // with a declaration, the parameters it lacked and their values, and would write every
            // character that needs escaping as a reference, past the bounds. (The documents here
            // stay far below the size bound.)
            const auto numParameters = (long) parameters.size();
            // Every child naming a parameter may later be written with a value in full (24 bytes
            // at the most), one that lacks "value" with one more '='.
            long namingChildren = 0;
            for (auto* child : xml->getChildIterator())
                namingChildren += parameters.count (child->getStringAttribute ("id")) > 0 ? 1 : 0;

            e.mayKeep = tagEnds + 1 + numParameters > ParameterStateXml::maximumTagEnds
                        || equalsSigns + 2 + 3 * numParameters + namingChildren > ParameterStateXml::maximumAttributes
                        || referencesWhenWritten (*xml) > ParameterStateXml::maximumReferences
                        || contentBytes (*xml) + 40 * numParameters + 24 * namingChildren > ParameterStateXml::maximumContentBytes;
            e.applied = before;

            // The last child naming a parameter decides its value; a child without "value" restores the default.
            for (auto* child : xml->getChildIterator())
            {
                const auto id = child->getStringAttribute ("id");
                const auto found = parameters.find (id);
                if (found == parameters.end())
                    continue;

                const auto& p = *found->second;
                (*e.applied)[id] = child->hasAttribute ("value")
                                     ? settle (p, child->getStringAttribute ("value"))
                                     : p.convertFrom0to1 (p.getDefaultValue());
            }

            return e;
        }

        // Every name and value, its references decoded, is standard UTF-8 without "base64:": what a
        // save can write back as it was read.
        static bool keepsEveryText (const juce::XmlElement& element)
        {
            const auto keeps = [] (const juce::String& s)
            {
                return isStandardUtf8 (s.toRawUTF8()) && ! s.contains ("base64:");
            };

            if (! keeps (element.getTagName()))
                return false;
            for (int i = 0; i < element.getNumAttributes(); ++i)
                if (! keeps (element.getAttributeName (i)) || ! keeps (element.getAttributeValue (i)))
                    return false;
            for (auto* child : element.getChildIterator())
                if (! child->isTextElement() && ! keepsEveryText (*child))
                    return false;
            return true;
        }

        // Bytes of the longest tag or attribute name in the document.
        static size_t longestName (const juce::XmlElement& element)
        {
            auto longest = element.getTagName().getNumBytesAsUTF8();
            for (int i = 0; i < element.getNumAttributes(); ++i)
                longest = std::max (longest, element.getAttributeName (i).getNumBytesAsUTF8());
            for (auto* child : element.getChildIterator())
                if (! child->isTextElement())
                    longest = std::max (longest, longestName (*child));
            return longest;
        }

        // Bytes of every tag name, attribute name and attribute value in the document.
        static long contentBytes (const juce::XmlElement& element)
        {
            auto bytes = (long) element.getTagName().getNumBytesAsUTF8();
            for (int i = 0; i < element.getNumAttributes(); ++i)
                bytes += (long) (element.getAttributeName (i).getNumBytesAsUTF8() + element.getAttributeValue (i).getNumBytesAsUTF8());
            for (auto* child : element.getChildIterator())
                if (! child->isTextElement())
                    bytes += contentBytes (*child);
            return bytes;
        }

        // The characters of attribute values that the framework's writer escapes into references;
        // text between elements is not kept in the state.
        static long referencesWhenWritten (const juce::XmlElement& element)
        {
            const juce::String writtenAsIs (" .,;:-()_+=?!$#@[]/|*%~{}'\\");
            long count = 0;

            for (int i = 0; i < element.getNumAttributes(); ++i)
                for (auto c : element.getAttributeValue (i))
                    count += (c < 0x80 && juce::CharacterFunctions::isLetterOrDigit (c)) || writtenAsIs.containsChar (c) ? 0 : 1;

            for (auto* child : element.getChildIterator())
                if (! child->isTextElement())
                    count += referencesWhenWritten (*child);

            return count;
        }

        static bool same (const Values& a, const Values& b)
        {
            for (const auto& [id, v] : a)
                if (! (std::abs (b.at (id) - v) <= 1.0e-6f * std::max (1.0f, std::abs (v))))
                    return false;
            return true;
        }

        static std::string describe (const Values& v)
        {
            std::string s;
            for (const auto& [id, x] : v)
                s += id.toStdString() + "=" + std::to_string (x) + " ";
            return s;
        }

        static std::string printable (const Bytes& blob)
        {
            std::string s;
            for (size_t i = 0; i < std::min<size_t> (blob.size(), 400); ++i)
            {
                const auto c = blob[i];
                if (c >= 32 && c < 127)
                    s += (char) c;
                else
                    s += juce::String::formatted ("\\x%02x", c).toStdString();
            }
            return s + (blob.size() > 400 ? "..." : "") + " (" + std::to_string (blob.size()) + " bytes)";
        }

        // Feeds one blob and checks the outcome; returns false after the first mismatch so a
        // failing run reports the blob that caused it and stops.
        bool check (const Bytes& blob, const char* category)
        {
            auto before = values();
            if (! same (before, baselineValuesNow))
            {
                feed (baseline);
                before = values();
            }

            const auto expected = expectationFor (blob, before);
            feed (blob);
            const auto after = values();

            for (const auto& [id, v] : after)
            {
                const auto& range = parameters.at (id)->getNormalisableRange();
                if (! (std::isfinite (v) && v >= range.start && v <= range.end))
                {
                    ADD_FAILURE() << category << ": " << id << " left at " << v << " by " << printable (blob);
                    return false;
                }
            }

            const bool kept = same (before, after);
            const bool applied = expected.applied.has_value() && same (*expected.applied, after);

            if ((kept && expected.mayKeep) || applied)
                return true;

            ADD_FAILURE() << category << ": " << printable (blob) << "\n  before:   " << describe (before)
                          << "\n  after:    " << describe (after)
                          << "\n  expected: " << (expected.applied ? describe (*expected.applied) : std::string ("unchanged"));
            return false;
        }

        bool checkAll (const std::vector<Bytes>& blobs, const char* category)
        {
            for (const auto& blob : blobs)
                if (! check (blob, category))
                    return false;
            return true;
        }

        QuorvaneAudioProcessor processor;
        std::map<juce::String, juce::RangedAudioParameter*> parameters;
        Bytes baseline;
        Values baselineValuesNow;
    };

    TEST_F (StateFuzz, RandomBytesNeverCrashAndChangeNothing)
    {
        Dice dice (0x5eed0001);
        std::vector<Bytes> blobs;

        for (int i = 0; i < 4000; ++i)
        {
            Bytes b ((size_t) (dice.chance (90) ? dice.below (64) : dice.below (2048)));
            for (auto& x : b)
                x = (uint8_t) dice.below (256);

            if (b.size() >= 8 && dice.chance (60))
            {
                putLittleEndian (b, 0, stateMagic);
                if (dice.chance (50))
                    putLittleEndian (b, 4, (uint32_t) (b.size() - 8 - (size_t) dice.below (2)));
            }

            blobs.push_back (std::move (b));
        }

        EXPECT_TRUE (checkAll (blobs, "random bytes"));
    }

    TEST_F (StateFuzz, EveryTruncationOfAValidBlobIsSafe)
    {
        const auto full = blobOf (baselineDocument());
        const auto shifted = blobOf ("<Parameters><PARAM id=\"ratio\" value=\"12.5\"/><PARAM id=\"mix\" value=\"33.0\"/></Parameters>");
        std::vector<Bytes> blobs;

        for (const auto& source : { full, shifted })
            for (size_t length = 0; length <= source.size(); ++length)
            {
                // The count still claims the whole text, as in a project file cut short.
                blobs.emplace_back (source.begin(), source.begin() + (long) length);

                // The count matches what is left, so the reader sees well-framed but cut-off XML.
                if (length > 8)
                {
                    auto framed = blobs.back();
                    putLittleEndian (framed, 4, (uint32_t) (length - 8));
                    blobs.push_back (std::move (framed));
                }
            }

        EXPECT_TRUE (checkAll (blobs, "truncation"));
    }

    TEST_F (StateFuzz, WrongAndHugeCountsAreCutToTheBytesPresent)
    {
        const auto text = std::string ("<Parameters><PARAM id=\"ratio\" value=\"12.5\"/></Parameters>");
        const uint32_t counts[] = { 0u, 1u, 2u, 12u, (uint32_t) text.size() - 1, (uint32_t) text.size(),
                                    (uint32_t) text.size() + 1, (uint32_t) text.size() + 1000, 0x7fffffffu,
                                    0x80000000u, 0xffffffffu, 0xfffffff7u, 0x10000u };
        std::vector<Bytes> blobs;

        for (const auto count : counts)
            for (const bool terminated : { true, false })
            {
                auto b = blobOf (text, terminated);
                putLittleEndian (b, 4, count);
                blobs.push_back (b);
            }

        EXPECT_TRUE (checkAll (blobs, "counts"));

        // A count far beyond the bytes is cut to them: the document is still read.
        auto huge = blobOf (text);
        putLittleEndian (huge, 4, 0x7fffffffu);
        feed (huge);
        EXPECT_EQ (processor.apvts.getRawParameterValue ("ratio")->load(), 12.5f);
    }

    TEST_F (StateFuzz, MutatedBlobsAreRejectedOrAppliedExactly)
    {
        Dice dice (0x5eed0002);
        const Bytes seeds[] = {
            baseline,
            blobOf ("<Parameters><PARAM id=\"ratio\" value=\"12.5\"/><PARAM id=\"bypass\" value=\"0.0\"/>"
                    "<PARAM id=\"style\" value=\"0.333\"/><PARAM id=\"bandLow\" value=\"440.0\"/></Parameters>"),
        };

        std::vector<Bytes> blobs;
        for (int i = 0; i < 6000; ++i)
            blobs.push_back (mutate (seeds[(size_t) dice.below (2)], dice));

        EXPECT_TRUE (checkAll (blobs, "mutation"));
    }

    TEST_F (StateFuzz, MalformedDocumentsAreRejectedOrAppliedExactly)
    {
        Dice dice (0x5eed0003);
        std::vector<Bytes> blobs;

        for (int i = 0; i < 5000; ++i)
        {
            const auto document = randomDocument (dice);
            blobs.push_back (blobOf (document));

            if (dice.chance (20))
                blobs.push_back (mutate (blobs.back(), dice));
        }

        EXPECT_TRUE (checkAll (blobs, "document"));
    }

    TEST_F (StateFuzz, InvalidUtf8IsReadWithoutOverreading)
    {
        const char* const endings[] = { "\xc3", "\xe2\x82", "\xf0\x9f\x8e", "\xf8\x88\x80\x80\x80", "\xff", "\x80" };
        std::vector<Bytes> blobs;

        for (const auto* ending : endings)
        {
            // The text stops in the middle of a sequence, with no terminator after it.
            blobs.push_back (blobOf (std::string ("<Parameters><PARAM id=\"ratio\" value=\"9\"/></Parameters>") + ending, false));
            blobs.push_back (blobOf (std::string ("<Parameters><PARAM id=\"ratio\" value=\"9") + ending, false));
            blobs.push_back (blobOf (std::string ("<Parameters><PARAM id=\"ratio\" value=\"") + ending + "7\"/></Parameters>"));
            blobs.push_back (blobOf (std::string ("<Parameters><PARAM id=\"") + ending + "\" value=\"7\"/></Parameters>"));
            blobs.push_back (blobOf (std::string ("<Param") + ending + "eters><PARAM id=\"ratio\" value=\"7\"/></Parameters>"));
            blobs.push_back (blobOf (ending, false));
        }

        EXPECT_TRUE (checkAll (blobs, "utf-8"));
    }

    TEST_F (StateFuzz, DeepOrDisguisedNestingIsRefusedWithoutExhaustingTheStack)
    {
        const auto repeat = [] (const std::string& piece, int times)
        {
            std::string s;
            s.reserve (piece.size() * (size_t) times);
            for (int i = 0; i < times; ++i)
                s += piece;
            return s;
        };

        std::vector<Bytes> blobs;
        for (const int depth : { 10, 200, 300, 5000, 100000 })
        {
            blobs.push_back (blobOf ("<Parameters><PARAM id=\"ratio\" value=\"9\"/>" + repeat ("<a>", depth)));
            blobs.push_back (blobOf ("<Parameters>" + repeat ("<a>", depth) + repeat ("</a>", depth) + "<PARAM id=\"ratio\" value=\"9\"/></Parameters>"));
            // A stray quote the parser treats as an error in one tag, not as the start of a value.
            blobs.push_back (blobOf ("<Parameters><PARAM id=\"ratio\" value=\"9\"/><a \">" + repeat ("<b>", depth)));
            // Close tags and comment openers inside values, which the parser takes as plain text.
            blobs.push_back (blobOf ("<Parameters>" + repeat ("<a x=\"</a>\">", depth)));
            blobs.push_back (blobOf ("<Parameters><a x=\"<!--\">" + repeat ("<b>", depth) + "<c y=\"-->\"/>"));
            // An unknown entity in a value makes the parser skip to the next ';', past the quote.
            blobs.push_back (blobOf ("<Parameters><a x=\"&\" ;\">" + repeat ("<b>", depth)));
        }

        // Processing instructions inside the document, and an escape cut off by the end of the text.
        blobs.push_back (blobOf ("<Parameters><?pi x?>text<PARAM id=\"ratio\" value=\"9\"/></Parameters>"));
        blobs.push_back (blobOf ("<Parameters><PARAM id=\"ratio\" value=\"9\"/><?pi?> </Parameters>"));
        blobs.push_back (blobOf ("<Parameters><PARAM id=\"ratio\" value=\"&#x", false));
        blobs.push_back (blobOf ("<Parameters>&#x4", false));

        blobs.push_back (blobOf ("<?xml version=\"1.0\"?><!DOCTYPE Parameters [<!ENTITY a \"<PARAM id='ratio' value='9'/>\">]>"
                                 "<Parameters>&a;</Parameters>"));
        blobs.push_back (blobOf ("<!DOCTYPE P [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                 "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><Parameters><PARAM id=\"ratio\" value=\"&c;\"/></Parameters>"));

        EXPECT_TRUE (checkAll (blobs, "nesting"));
    }

    // A host may restore a project on a thread with far less stack than the main thread.
    TEST_F (StateFuzz, DisguisedNestingIsSafeOnASmallStack)
    {
        std::string text = "<Parameters><a \">";
        for (int i = 0; i < ParameterStateXml::maximumTagEnds - 2; ++i)
            text += "<b>";
        const auto blob = blobOf (text);

        struct Restorer : juce::Thread
        {
            Restorer (QuorvaneAudioProcessor& p, const Bytes& b) : juce::Thread ("restore", 512 * 1024), processor (p), blob (b) {}
            void run() override { processor.setStateInformation (blob.data(), (int) blob.size()); }
            QuorvaneAudioProcessor& processor;
            const Bytes& blob;
        };

        Restorer restorer (processor, blob);
        restorer.startThread();
        EXPECT_TRUE (restorer.waitForThreadToExit (20000));
    }

    TEST_F (StateFuzz, NotANumberReadsAsZero)
    {
        for (const char* text : { "nan", "NaN", "-nan", " nan" })
        {
            feed (baseline);
            feed (blobOf (std::string ("<Parameters><PARAM id=\"ratio\" value=\"") + text + "\"/><PARAM id=\"threshold\" value=\""
                          + text + "\"/></Parameters>"));
            EXPECT_EQ (processor.apvts.getRawParameterValue ("ratio")->load(), 1.0f) << text;
            EXPECT_EQ (processor.apvts.getRawParameterValue ("threshold")->load(), 0.0f) << text;
        }
    }

    // Whatever a document left behind, the next blob is one the reader takes back unchanged.
    TEST_F (StateFuzz, WhateverWasLoadedSavesAndRestoresToTheSameValues)
    {
        Dice dice (0x5eed0004);

        for (int i = 0; i < 400; ++i)
        {
            const auto document = blobOf (randomDocument (dice));
            feed (document);
            const auto loaded = values();

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const Bytes savedBytes (static_cast<const uint8_t*> (saved.getData()),
                                    static_cast<const uint8_t*> (saved.getData()) + saved.getSize());
            feed (baseline);
            feed (savedBytes);

            ASSERT_TRUE (same (loaded, values())) << "loaded " << printable (document) << "\n  saved " << printable (savedBytes)
                                                  << "\n  values " << describe (loaded) << "\n  now    " << describe (values());
        }
    }
}
