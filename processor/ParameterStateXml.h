#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter state XML ("Parameters" root, one "PARAM" child per parameter) as it crosses the
// plug-in's boundary: host state blobs, preset files, exported files and the user default.
// Documents come from outside, so parsing is guarded before the framework's recursive parser runs.
namespace ParameterStateXml
{
    // Deeper documents are refused unparsed; a genuine state is two levels deep.
    constexpr int maximumDepth = 256;

    // Parses untrusted text. Returns null for text that is no XML document, that nests deeper than
    // maximumDepth, or that declares entities (whose expansion is unbounded).
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // True when the root tag is the parameter tree's state type, ignoring letter case.
    bool hasParameterRoot (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts);

    // Replaces the parameter state with the document when its root is a parameter state.
    bool restore (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml);
}
