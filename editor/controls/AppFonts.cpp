#include "editor/controls/AppFonts.h"

#include "BinaryData.h"

juce::Typeface::Ptr AppFonts::getRobotoSlabBold()
{
    // A function-local static: concurrent first calls still create the typeface only once.
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::RobotoSlabBold_ttf, (size_t) BinaryData::RobotoSlabBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr AppFonts::getRobotoSlabRegular()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::RobotoSlabRegular_ttf, (size_t) BinaryData::RobotoSlabRegular_ttfSize);
    return typeface;
}

// The font keeps the typeface object itself, so it never falls back to a lookup by family name
// (which would find nothing, or another face, where Roboto Slab is not installed).
juce::Font AppFonts::bold (float pointHeight)
{
    return juce::Font (getRobotoSlabBold()).withPointHeight (pointHeight);
}

juce::Font AppFonts::regular (float pointHeight)
{
    return juce::Font (getRobotoSlabRegular()).withPointHeight (pointHeight);
}
