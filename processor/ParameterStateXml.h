#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter state XML ("Parameters" root, one "PARAM" child per parameter) as it crosses the
// plug-in's boundary: host state blobs, preset files, exported files and the user default.
// Documents come from outside, so parsing is guarded before the framework's recursive parser runs.
namespace ParameterStateXml
{
    // The parser opens an element only after a '>', so a document cannot nest deeper than its count
    // of '>' (a last tag left open fails to parse). Documents with more are refused unparsed, which
    // bounds the parser's recursion. A genuine state has about twenty.
    constexpr int maximumTagEnds = 256;

    // Text from untrusted bytes, up to the first zero byte or numBytes. Every byte that starts no
    // well-formed UTF-8 sequence becomes U+FFFD: the framework's strings trust each lead byte, and a
    // broken sequence would carry their copying and iteration past the end of the buffer.
    juce::String textFromUtf8 (const char* bytes, size_t numBytes);

    // Parses untrusted text. Returns null for text that is no XML document, that has more than
    // maximumTagEnds '>', that declares entities (whose expansion is unbounded) or that holds a
    // processing instruction other than the leading declaration.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // True when the root tag is the parameter tree's state type, ignoring letter case.
    bool hasParameterRoot (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts);

    // Replaces the parameter state with the document when its root is a parameter state.
    bool restore (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml);
}
