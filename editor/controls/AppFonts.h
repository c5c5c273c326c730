#pragma once

#include <juce_graphics/juce_graphics.h>

// Fonts of the embedded Roboto Slab Bold and Regular faces, so the editor's text looks the same
// whatever fonts the machine has installed. Each typeface is created from its bytes on first use
// and then shared by every font and every editor in the process.
class AppFonts
{
public:
    AppFonts() = delete;

    static juce::Typeface::Ptr getRobotoSlabBold();
    static juce::Typeface::Ptr getRobotoSlabRegular();

    // A font of the given point height in the embedded face.
    static juce::Font bold (float pointHeight);
    static juce::Font regular (float pointHeight);
};
