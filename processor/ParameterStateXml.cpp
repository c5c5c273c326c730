#include "ParameterStateXml.h"

#include <array>
#include <cmath>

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
}

namespace ParameterStateXml
{
    juce::String textFromUtf8 (const char* bytes, size_t numBytes)
    {
        const auto* s = reinterpret_cast<const unsigned char*> (bytes);
        const auto* end = s + numBytes;
        juce::MemoryOutputStream out (numBytes + 16);

        while (s < end && *s != 0)
        {
            // A sequence cut off by the end of the bytes is as broken as any other.
            std::array<unsigned char, 4> window {};
            std::copy (s, s + std::min<std::ptrdiff_t> (4, end - s), window.begin());

            if (const auto length = sequenceLength (window.data()); length > 0)
            {
                out.write (s, (size_t) length);
                s += length;
            }
            else
            {
                out.write ("\xef\xbf\xbd", 3);
                ++s;
            }
        }

        return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        if (text.containsIgnoreCase ("<!ENTITY"))
            return {};

        int tagEnds = 0;
        for (auto* c = text.toRawUTF8(); *c != 0; ++c)
            if (*c == '>' && ++tagEnds > maximumTagEnds)
                return {};

        // The framework's parser never finishes when a processing instruction inside an element is
        // followed by text, so the declaration at the start is the only one a document may hold.
        auto body = text.trimStart();
        if (body.startsWith ("<?xml"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);
        if (body.contains ("<?"))
            return {};

        // The parser steps one character past an unterminated "&#x" escape; the trailing space keeps
        // that step inside the text.
        juce::XmlDocument document (text + " ");
        return document.getDocumentElement();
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

        for (auto child : tree)
        {
            // A repeated attribute reaches the parameters with its first value but would be written
            // back with its last, so only the first is kept.
            juce::NamedValueSet firstOnly;
            for (int i = 0; i < child.getNumProperties(); ++i)
                if (! firstOnly.contains (child.getPropertyName (i)))
                    firstOnly.set (child.getPropertyName (i), child.getProperty (child.getPropertyName (i)));

            if (firstOnly.size() != child.getNumProperties())
            {
                child.removeAllProperties (nullptr);
                for (const auto& property : firstOnly)
                    child.setProperty (property.name, property.value, nullptr);
            }

            // "nan" reads as a number that no clamping brings into range; like any other text that
            // is no number, it reads as 0.
            if (std::isnan ((double) child.getProperty ("value")))
                child.setProperty ("value", "0", nullptr);
        }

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

        apvts.replaceState (tree);
        return true;
    }
}
