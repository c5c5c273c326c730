#include "ParameterStateXml.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
    // Length of the well-formed UTF-8 sequence at s, or 0 when the bytes there are not one.
    int sequenceLength (const unsigned char* s)
    {
        const auto lead = s[0];
        if (lead < 0x80)
            return 1;

        int length = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte

        if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
        else if (lead == 0xe0)                 { length = 3; low = 0xa0; }
        else if (lead == 0xed)                 { length = 3; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) length = 3;
        else if (lead == 0xf0)                 { length = 4; low = 0x90; }
        else if (lead == 0xf4)                 { length = 4; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else                                   return 0;

        if (s[1] < low || s[1] > high)
            return 0;

        for (int i = 2; i < length; ++i)
            if (s[i] < 0x80 || s[i] > 0xbf)
                return 0;

        return length;
    }

    // The characters that bound what the framework's parser can do with a document: every element
    // it opens needs a '>', every attribute a '=' and every character reference a '&' (see the
    // bounds in the header).
    struct MarkupCount
    {
        void add (char c, juce::int64 times = 1) noexcept
        {
            tagEnds += c == '>' ? times : 0;
            equalsSigns += c == '=' ? times : 0;
            references += c == '&' ? times : 0;
        }

        bool withinBounds() const noexcept
        {
            return tagEnds <= ParameterStateXml::maximumTagEnds
                && equalsSigns <= ParameterStateXml::maximumAttributes
                && references <= ParameterStateXml::maximumReferences;
        }

        juce::int64 tagEnds = 0, equalsSigns = 0, references = 0;
    };

    // Measures a document as the writer writes it, without keeping the text: a written state can be
    // far larger than the document it came from (every wrapped attribute is indented by the length
    // of its element's tag name), so it is never held in memory just to be measured.
    class WrittenMeasure final : public juce::OutputStream
    {
    public:
        bool write (const void* data, size_t numBytes) override
        {
            for (auto* c = static_cast<const char*> (data); c != static_cast<const char*> (data) + numBytes; ++c)
                markup.add (*c);
            bytes += (juce::int64) numBytes;
            return true;
        }

        bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override
        {
            markup.add ((char) byte, (juce::int64) numTimesToRepeat);
            bytes += (juce::int64) numTimesToRepeat;
            return true;
        }

        void flush() override {}
        juce::int64 getPosition() override { return bytes; }
        bool setPosition (juce::int64) override { return false; }

        juce::int64 bytes = 0;
        MarkupCount markup;
    };

    // Every text the state keeps is written back by every save (escaped where XML needs it) and
    // read again by this reader, so it must be text the reader takes: well-formed UTF-8 without
    // "base64:". The parser decodes a character reference without asking what it names: one past
    // U+10FFFF or into the surrogates becomes bytes no reader takes back (from U+400000 on the
    // framework's UTF-8 writer even turns it into an overlong zero or '<'), and "base&#54;4:" becomes
    // the "base64:" that a save then writes as it is. The decoded text is checked, not the
    // references: it is what every save writes from, however the document spelled it.
    bool isKeptAsRead (const juce::String& text)
    {
        // Every byte up to the terminator: the framework's own count stops at a decoded zero.
        const auto* bytes = text.toRawUTF8();
        return ParameterStateXml::isWellFormedUtf8 (bytes, std::strlen (bytes)) && ! text.contains ("base64:");
    }

    // The value tree pools every tag and attribute name, and each lookup in the pool compares
    // names character by character, so long names that share a long beginning make every later
    // conversion of the state slow. Everything else an element keeps (its values) is copied and
    // escaped by every save, so the names and values together are bounded as well. Each name and
    // value must also be kept as read.
    bool acceptsEveryText (const juce::XmlElement& element, juce::int64& contentBytes)
    {
        const auto nameBytes = [] (const juce::String& name) { return (juce::int64) name.getNumBytesAsUTF8(); };

        const auto& tagName = element.getTagName();
        if (nameBytes (tagName) > ParameterStateXml::maximumNameBytes || ! isKeptAsRead (tagName))
            return false;

        contentBytes += nameBytes (tagName);

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto& attributeName = element.getAttributeName (i);
            const auto& value = element.getAttributeValue (i);
            const auto name = nameBytes (attributeName);
            if (name > ParameterStateXml::maximumNameBytes || ! isKeptAsRead (attributeName) || ! isKeptAsRead (value))
                return false;

            contentBytes += name + nameBytes (value);
        }

        if (contentBytes > ParameterStateXml::maximumContentBytes)
            return false;

        for (auto* child : element.getChildIterator())
            if (! child->isTextElement() && ! acceptsEveryText (*child, contentBytes))
                return false;

        return true;
    }

    // The same measure for a value tree: its type, property names and values as text.
    juce::int64 contentBytesOf (const juce::ValueTree& tree)
    {
        auto bytes = (juce::int64) tree.getType().toString().getNumBytesAsUTF8();

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            bytes += (juce::int64) (name.toString().getNumBytesAsUTF8() + tree[name].toString().getNumBytesAsUTF8());
        }

        for (const auto& child : tree)
            bytes += contentBytesOf (child);

        return bytes;
    }

    // A repeated attribute is read with its first value (by the parameters, and by anything that
    // reads the state) but would be written back with its last, so only the first is kept, on every
    // element however deep. The search is one pass; rebuilding an element that has repeats costs
    // more, but never more than maximumAttributes allows, and the depth is bounded by maximumTagEnds.
    void keepFirstOfRepeatedAttributes (juce::ValueTree tree)
    {
        std::unordered_set<juce::String> names;
        bool repeated = false;
        for (int i = 0; i < tree.getNumProperties() && ! repeated; ++i)
            repeated = ! names.insert (tree.getPropertyName (i).toString()).second;

        if (repeated)
        {
            names.clear();
            std::vector<std::pair<juce::Identifier, juce::var>> firstOnly;
            for (int i = 0; i < tree.getNumProperties(); ++i)
                if (const auto name = tree.getPropertyName (i); names.insert (name.toString()).second)
                    firstOnly.emplace_back (name, tree.getProperty (name));

            tree.removeAllProperties (nullptr);
            for (const auto& [name, value] : firstOnly)
                tree.setProperty (name, value, nullptr);
        }

        for (auto child : tree)
            keepFirstOfRepeatedAttributes (child);
    }

    bool contains (const char* begin, const char* end, std::string_view piece)
    {
        return std::string_view (begin, (size_t) (end - begin)).find (piece) != std::string_view::npos;
    }
}

namespace ParameterStateXml
{
    bool isWellFormedUtf8 (const char* bytes, size_t numBytes)
    {
        const auto* s = reinterpret_cast<const unsigned char*> (bytes);
        const auto* end = s + numBytes;

        while (s < end)
        {
            // Plain ASCII, by far the most of any state, is passed over in runs.
            while (s < end && *s < 0x80)
                ++s;

            if (s == end)
                break;

            // A sequence cut off by the end of the bytes is as broken as any other.
            std::array<unsigned char, 4> window {};
            std::copy (s, s + std::min<std::ptrdiff_t> (4, end - s), window.begin());

            const auto length = sequenceLength (window.data());
            if (length == 0 || length > end - s)
                return false;

            s += length;
        }

        return true;
    }

    juce::String textFromUtf8 (const char* bytes, size_t numBytes)
    {
        const auto length = numBytes == 0 ? size_t { 0 }
                                          : (size_t) (std::find (bytes, bytes + numBytes, '\0') - bytes);

        if (length == 0 || ! isWellFormedUtf8 (bytes, length))
            return {};

        return juce::String::fromUTF8 (bytes, (int) length);
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        const auto* begin = text.toRawUTF8();
        const auto* end = begin + text.getNumBytesAsUTF8();

        MarkupCount markup;
        for (auto* c = begin; c != end; ++c)
            markup.add (*c);

        // The parser reads a DTD where it meets "<!DOCTYPE"; a DTD can declare entities whose
        // expansion is unbounded, and it is searched token by token for every reference. The value
        // tree reads an attribute named "base64:..." as binary data of the size its value claims,
        // whatever that is (a negative one throws).
        if (! markup.withinBounds() || contains (begin, end, "<!DOCTYPE") || contains (begin, end, "base64:"))
            return {};

        // The framework's parser never finishes when a processing instruction inside an element is
        // followed by text, so the declaration at the start is the only one a document may hold.
        const char* body = text.getCharPointer().findEndOfWhitespace().getAddress();
        if (std::strncmp (body, "<?xml", 5) == 0)
            if (const auto* declarationEnd = std::strstr (body, "?>"))
                body = declarationEnd + 2;
        if (contains (body, end, "<?"))
            return {};

        // The parser steps one character past an unterminated "&#x" escape; the trailing space keeps
        // that step inside the text.
        juce::XmlDocument document (text + " ");
        auto xml = document.getDocumentElement();

        juce::int64 contentBytes = 0;
        if (xml == nullptr || ! acceptsEveryText (*xml, contentBytes))
            return {};

        return xml;
    }

    juce::MemoryBlock fileText (const juce::XmlElement& xml)
    {
        juce::MemoryBlock text;
        {
            juce::MemoryOutputStream out (text, false);
            xml.writeTo (out, juce::XmlElement::TextFormat());
        }
        return text;
    }

    juce::String readableValueText (const juce::String& text)
    {
        // Walks the text as the framework's reader does (juce::CharacterFunctions::readDoubleValue).
        auto p = text.getCharPointer().findEndOfWhitespace();

        if (*p == '-' || *p == '+')
            ++p;

        if ((*p == 'n' || *p == 'N') && (p[1] == 'a' || p[1] == 'A') && (p[2] == 'n' || p[2] == 'N'))
            return "0";

        // The reader looks for an exponent only after at least one digit.
        bool digits = false, point = false;
        for (;; ++p)
        {
            if (p.isDigit())
                digits = true;
            else if (*p == '.' && ! point)
                point = true;
            else
                break;
        }

        if (! digits || (*p != 'e' && *p != 'E'))
            return text;

        ++p;
        if (*p == '-' || *p == '+')
            ++p;

        while (*p == '0')
            ++p;

        const auto* first = p.getAddress();
        while (p.isDigit())
            ++p;

        constexpr std::ptrdiff_t longestExponent = 9;
        if (p.getAddress() - first <= longestExponent)
            return text;

        const auto* begin = text.toRawUTF8();
        return juce::String::fromUTF8 (begin, (int) (first - begin)) + "999999999" + juce::String (p);
    }

    bool hasParameterRoot (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts)
    {
        return xml.getTagName().equalsIgnoreCase (apvts.state.getType().toString());
    }

    bool restore (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml)
    {
        if (! hasParameterRoot (xml, apvts))
            return false;

        auto tree = juce::ValueTree::fromXml (xml);

        keepFirstOfRepeatedAttributes (tree);

        // The framework's tree reads each value as a number whenever it loads or saves the state.
        for (auto child : tree)
            if (child.hasProperty ("value"))
                if (const auto text = child.getProperty ("value").toString(), readable = readableValueText (text); readable != text)
                    child.setProperty ("value", readable, nullptr);

        // The framework would reset a parameter the document lacks to its default; it keeps its
        // current value instead, in a child appended after the loaded ones (ascending by identifier).
        juce::StringArray missing;
        for (auto* parameter : apvts.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (! tree.getChildWithProperty ("id", ranged->getParameterID()).isValid())
                    missing.add (ranged->getParameterID());

        missing.sort (false);

        for (const auto& id : missing)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", (double) apvts.getRawParameterValue (id)->load(), nullptr);
            tree.appendChild (child, nullptr);
        }

        // Whatever is taken here is written out again by every later host or preset save, and must
        // be read back from it. The written text can outgrow the document: the writer adds the
        // declaration, escapes some characters into longer text and writes the children appended
        // above, and a parameter's value is written in full once it changes
        // ( value="-15.30000019073486" and the like). So the state is measured as it would be
        // written with every value of a parameter at full length. A save then never measures more
        // than the state it came from, so what one load takes every later load takes again.
        // A short value is padded rather than replaced, so that what it costs as written (its
        // escapes) still counts.
        constexpr int longestWrittenValue = 24;
        auto widest = tree.createCopy();

        for (auto child : widest)
        {
            if (apvts.getParameter (child.getProperty ("id").toString()) == nullptr)
                continue;

            const auto text = child.getProperty ("value").toString();
            if (const auto bytes = (int) text.getNumBytesAsUTF8(); bytes < longestWrittenValue)
                child.setProperty ("value", text + juce::String::repeatedString ("0", longestWrittenValue - bytes), nullptr);
        }

        const auto written = widest.createXml();

        if (written == nullptr)
            return false;

        WrittenMeasure measure;
        written->writeTo (measure, juce::XmlElement::TextFormat());

        if (measure.bytes > maximumBytes || ! measure.markup.withinBounds() || contentBytesOf (widest) > maximumContentBytes)
            return false;

        apvts.replaceState (tree);
        return true;
    }
}
