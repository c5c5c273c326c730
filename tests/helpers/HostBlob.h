#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// A host state blob as the plug-in writes one: the framework's magic number, the text's length,
// the text's bytes as they stand and a closing zero byte.
inline juce::MemoryBlock hostBlobOf (const void* text, size_t numBytes)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) numBytes);
    out.write (text, numBytes);
    out.writeByte (0);
    out.flush();
    return blob;
}
