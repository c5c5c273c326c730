#pragma once

#include <juce_core/juce_core.h>

// Reading and writing parameter state files (preset files, exported files, the user default).
// Files come from the user's disk and may be anything, so reading is bounded and writing never
// touches the target until a complete copy sits next to it.
namespace StateFile
{
    // A genuine state file is about 1.3 KB; anything past this is refused unread, which keeps the
    // time and memory a load can take bounded whatever a file holds.
    constexpr juce::int64 maximumBytes = 1024 * 1024;

    // The document in file, or null when file is no regular file (folders, pipes and devices would
    // block or never end), is larger than maximumBytes, cannot be read completely, is neither valid
    // UTF-8 nor marked as UTF-16, or holds no acceptable XML (see ParameterStateXml::parse).
    std::unique_ptr<juce::XmlElement> read (const juce::File& file);

    // Writes xml with the standard header, two-space indentation and CR LF line ends to a temporary
    // sibling of target, then moves it onto target. False when target is a folder, the folder cannot
    // be written, the write comes up short or the move fails; target then keeps its content and the
    // temporary file is gone.
    bool write (const juce::XmlElement& xml, const juce::File& target);
}
