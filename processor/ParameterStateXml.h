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

    // The parser makes an attribute only where it meets '=', so a document cannot hold more
    // attributes than its count of '='. Documents with more are refused unparsed: the framework
    // pools every attribute name it reads and writes an element's attributes back at a cost that
    // grows with the square of their count. A genuine state has forty. With the tag-end bound,
    // which also bounds the children of every element, and the bounds below, every document that
    // is accepted loads, and the state it leaves saves, in milliseconds.
    constexpr int maximumAttributes = 1024;

    // The parser appends each character reference ("&amp;", "&#233;") to its value on its own,
    // copying the value so far every time. A genuine state has none.
    constexpr int maximumReferences = 256;

    // The framework pools every tag and attribute name and compares them character by character,
    // so long names make every conversion of the state slow. A genuine state's longest is eleven.
    constexpr int maximumNameBytes = 128;

    // Host blobs and state files alike: a document of more bytes is refused unread, and a state that
    // would be written in more is not written at all. A genuine state is about 1.3 KB.
    constexpr int maximumBytes = 1024 * 1024;

    // Text from untrusted bytes, up to the first zero byte or numBytes. Every byte that starts no
    // well-formed UTF-8 sequence becomes U+FFFD: the framework's strings trust each lead byte, and a
    // broken sequence would carry their copying and iteration past the end of the buffer.
    juce::String textFromUtf8 (const char* bytes, size_t numBytes);

    // Parses untrusted text. Returns null for text that is no XML document, that has more than
    // maximumTagEnds '>', maximumAttributes '=' or maximumReferences '&', that has a DTD (whose
    // entities expand without bound) or an attribute the framework reads as binary data ("base64:"),
    // that holds a processing instruction other than the leading declaration, or whose tag or
    // attribute names are longer than maximumNameBytes.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The document as a state file holds it: the standard header, two-space indentation and CR LF
    // line ends. A host blob holds the same document on one line, never in more bytes.
    juce::MemoryBlock fileText (const juce::XmlElement& xml);

    // True when the root tag is the parameter tree's state type, ignoring letter case.
    bool hasParameterRoot (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts);

    // Replaces the parameter state with the document when its root is a parameter state and the
    // state it leaves would be written as a document that parse accepts again, with room to spare
    // for parameter values written later.
    bool restore (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml);
}
