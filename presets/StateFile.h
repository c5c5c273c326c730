#pragma once

#include <juce_core/juce_core.h>

// Reading and writing parameter state files (preset files, exported files, the user default).
// Files come from the user's disk and may be anything, so reading is bounded and writing never
// touches the target until a complete copy sits next to it. Both hold to the size bound of
// ParameterStateXml::maximumBytes, so nothing is written that a load would refuse.
namespace StateFile
{
    // The document in file, or null when file is no regular file (folders, pipes and devices would
    // block or never end), is empty or larger than the bound, cannot be read completely, is neither
    // well-formed UTF-8 without zero bytes nor well-formed UTF-16 after a byte order mark, or holds
    // no acceptable XML (see ParameterStateXml::parse).
    std::unique_ptr<juce::XmlElement> read (const juce::File& file);

    // Writes xml as ParameterStateXml::fileText to a temporary sibling of target, then moves it onto
    // target. The temporary file is hidden and has no preset extension ("Drums.qvnpreset" is written
    // through ".Drums.qvnpreset_temp3f2a9c1"), so one left behind by a crash is never listed as a
    // preset. False when target is a folder, the text is larger than the bound, the folder cannot be
    // written, the write comes up short or the move fails; target then keeps its content and the
    // temporary file is gone.
    bool write (const juce::XmlElement& xml, const juce::File& target);
}
