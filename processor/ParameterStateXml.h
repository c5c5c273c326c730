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
    // is accepted loads, and the state it leaves saves, in milliseconds. (The framework also looks
    // up every attribute it adds among those before it, so the count is kept well below a thousand.)
    constexpr int maximumAttributes = 256;

    // The parser appends each character reference ("&amp;", "&#233;") to its value on its own,
    // copying the value so far every time. A genuine state has none.
    constexpr int maximumReferences = 256;

    // The framework pools every tag and attribute name and compares them character by character,
    // so long names make every conversion of the state slow. A genuine state's longest is eleven.
    constexpr int maximumNameBytes = 128;

    // Host blobs and state files alike: a document of more bytes is refused unread, and a state that
    // would be written in more is not written at all. A genuine state is about 1.3 KB. Every byte
    // is read by the framework's parser, text between elements and blanks at 15 to 20 ns each,
    // so the bound also bounds the time of reading what is dropped.
    constexpr int maximumBytes = 512 * 1024;

    // Everything a document leaves in the state (tag names, attribute names and values, counted
    // in UTF-8 bytes) is copied, pooled, compared and escaped by every later conversion of the
    // state, byte by byte; comments, blanks and text between elements are dropped at the load.
    // The bound keeps every accepted document and every save of the state it leaves to a few
    // milliseconds. A genuine state holds about 700 bytes of them.
    constexpr int maximumContentBytes = 32 * 1024;

    // True when the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing above
    // U+10FFFF, no stray continuation byte and no sequence cut off by the end.
    bool isWellFormedUtf8 (const char* bytes, size_t numBytes);

    // Text from untrusted bytes, up to the first zero byte or numBytes; empty when those bytes are
    // not well-formed UTF-8. The framework's strings trust each lead byte (a broken sequence would
    // carry their copying past the end of the buffer), and its check lets overlong forms through,
    // which its writer then cuts to a lone lead byte that no reader takes back.
    juce::String textFromUtf8 (const char* bytes, size_t numBytes);

    // Parses untrusted text. Returns null for text that is no XML document, that has more than
    // maximumTagEnds '>', maximumAttributes '=' or maximumReferences '&', that has a DTD (whose
    // entities expand without bound) or an attribute the framework reads as binary data ("base64:"),
    // that holds a processing instruction other than the leading declaration, whose tag or
    // attribute names are longer than maximumNameBytes, or whose names and values together hold
    // more than maximumContentBytes. Also null when a name or value, with its character references
    // decoded, is no well-formed UTF-8 (a reference to no Unicode character: a surrogate or beyond
    // U+10FFFF) or holds "base64:": a save could not write it so that it reads back the same.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The document as a state file holds it: the standard header, two-space indentation and CR LF
    // line ends. A host blob holds the same document on one line, never in more bytes.
    juce::MemoryBlock fileText (const juce::XmlElement& xml);

    // True when the root tag is the parameter tree's state type, ignoring letter case.
    bool hasParameterRoot (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts);

    // The text the framework's number reader can take in place of a "value" text, or the text
    // itself. "nan" and its spellings read as a number that no clamping brings into range; they
    // become "0", as any other text that is no number reads. An exponent of more than nine
    // significant digits overflows the framework's reader; it is cut to nine nines, which reads
    // the same (infinite, or zero when negative) as every exponent beyond the range of a double.
    juce::String readableValueText (const juce::String& text);

    // Replaces the parameter state with the document when its root is a parameter state and the
    // state it leaves would be written as a document that parse accepts again, with room to spare
    // for parameter values written later. An attribute repeated on an element keeps its first
    // value, which is the one read, so that every save writes what was read.
    bool restore (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml);
}
