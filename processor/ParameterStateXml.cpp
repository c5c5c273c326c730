#include "ParameterStateXml.h"

namespace
{
    // Nesting depth of the elements, following the parser's own view of tags, quotes, comments,
    // CDATA sections, processing instructions and declarations. Stops counting past the limit.
    int elementDepth (const juce::String& text, int limit)
    {
        auto p = text.getCharPointer();
        int depth = 0, deepest = 0;

        auto skipPast = [&p] (const char* terminator)
        {
            const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));
            if (index < 0)
                p = p.findTerminatingNull();
            else
                p += index + (int) std::strlen (terminator);
        };

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)      { skipPast ("-->"); continue; }
            if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0) { skipPast ("]]>"); continue; }
            if (p.compareUpTo (juce::CharPointer_ASCII ("<?"), 2) == 0)        { skipPast ("?>");  continue; }
            if (p.compareUpTo (juce::CharPointer_ASCII ("<!"), 2) == 0)        { skipPast (">");   continue; }

            ++p;
            const bool closing = *p == '/';
            juce::juce_wchar quote = 0, previous = 0;

            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }

                previous = c;
            }

            if (closing)
                depth = std::max (0, depth - 1);
            else if (previous != '/')
                deepest = std::max (deepest, ++depth);
            else
                deepest = std::max (deepest, depth + 1);

            if (deepest > limit)
                return deepest;
        }

        return deepest;
    }
}

namespace ParameterStateXml
{
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        if (text.containsIgnoreCase ("<!ENTITY"))
            return {};

        if (elementDepth (text, maximumDepth) > maximumDepth)
            return {};

        juce::XmlDocument document (text);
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
