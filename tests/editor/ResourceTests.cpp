/*
 * Checks the resource bytes linked into the binary and the fonts built from them. A static
 * initialiser blocks JUCE's font search path before main runs, so the AppFonts tests can compare
 * typeface pointers and know the faces come from the embedded data. The resource tests go through
 * the BinaryData lookups by name, and the table of expected names, file names and byte sizes has
 * to change together with the embedded fonts. nameHash supports the test that two different names
 * can reach the same resource.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "editor/controls/AppFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Hide every system font folder from JUCE before it first scans them, so the font tests below
// run as on a machine where Roboto Slab (and everything else) is not installed.
const bool systemFontsHidden = [] { return setenv ("JUCE_FONT_PATH", "/nonexistent-quorvane-font-dir", 1) == 0; }();

// Polynomial hash with factor 31, started from zero and left to wrap in unsigned arithmetic: "ab"
// gives 31 * 97 + 98 = 3105. An empty name hashes to 0, and name must not be null.
unsigned int nameHash (const char* name)
{
    unsigned int h = 0;
    for (; *name != 0; ++name)
        h = 31 * h + (unsigned int) *name;
    return h;
}

struct ResourceCase
{
    const char* name;
    const char* fileName;
    // Exact length in bytes, without the zero byte that follows the array; a replaced font file
    // needs a new value here.
    int size;
};

const ResourceCase fonts[] = {
    { "RobotoSlabBold_ttf", "RobotoSlab-Bold.ttf", 126948 },
    { "RobotoSlabRegular_ttf", "RobotoSlab-Regular.ttf", 126188 },
    { "RobotoSlabMedium_ttf", "RobotoSlab-Medium.ttf", 126864 },
    { "RobotoSlabSemiBold_ttf", "RobotoSlab-SemiBold.ttf", 127088 },
};

// Compares only the first four bytes, so data must hold at least that many. It says nothing about
// the font tables after them.
bool isTrueType (const char* data)
{
    const unsigned char magic[] = { 0x00, 0x01, 0x00, 0x00 };
    return std::memcmp (data, magic, sizeof (magic)) == 0;
}
} // namespace

TEST (EmbeddedResources, EveryFontWeightIsEmbeddedWholeUnderItsName)
{
    for (const auto& c : fonts)
    {
        SCOPED_TRACE (c.name);
        // Starts at an impossible length, so a lookup that leaves size unwritten fails the
        // comparison below.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (c.name, size);

        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, c.size);
        EXPECT_TRUE (isTrueType (data));
        EXPECT_EQ (data[size], 0) << "the array ends with one zero byte beyond its size";
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (c.name), c.fileName);
    }

    // Pointer equality shows that the lookup hands out the linked array itself rather than a copy.
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("RobotoSlabBold_ttf", size), BinaryData::RobotoSlabBold_ttf);
    EXPECT_EQ (BinaryData::getNamedResource ("RobotoSlabRegular_ttf", size), BinaryData::RobotoSlabRegular_ttf);
}

TEST (EmbeddedResources, TablesListTheResourcesInIndexOrder)
{
    const char* names[] = { "RobotoSlabBold_ttf", "RobotoSlabRegular_ttf", "RobotoSlabMedium_ttf",
                            "RobotoSlabSemiBold_ttf", "PelridgeLogo_svg" };
    const char* files[] = { "RobotoSlab-Bold.ttf", "RobotoSlab-Regular.ttf", "RobotoSlab-Medium.ttf",
                            "RobotoSlab-SemiBold.ttf", "PelridgeLogo.svg" };

    // Fatal, because the loop indexes both tables up to entry 4.
    ASSERT_EQ (BinaryData::namedResourceListSize, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], names[i]);
        EXPECT_STREQ (BinaryData::originalFilenames[i], files[i]);
    }
}

TEST (EmbeddedResources, LogoIsAnSvgDocumentTheEditorCanParse)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("PelridgeLogo_svg", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (size, BinaryData::PelridgeLogo_svgSize);

    const juce::String text (juce::CharPointer_UTF8 (data), (size_t) size);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("<svg"));

    // The image readers decline it, so it is parsed as SVG, as the editor builds its logo.
    const auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
    ASSERT_NE (drawable, nullptr);
    const auto bounds = drawable->getDrawableBounds();
    EXPECT_GT (bounds.getWidth(), 0.0f);
    EXPECT_GT (bounds.getHeight(), 0.0f);
}

TEST (EmbeddedResources, UnknownEmptyAndNullNamesFindNothing)
{
    // A weight that is not embedded, a wrong case, a file name in place of the key, an empty name
    // and null.
    const char* misses[] = { "RobotoSlabBlack_ttf", "robotoslabbold_ttf", "RobotoSlab-Bold.ttf", "", nullptr };

    for (const auto* name : misses)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // A nonzero start proves that a miss writes zero to size.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("RobotoSlabBlack_ttf"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (""), nullptr);
}

TEST (EmbeddedResources, LookupMatchesOnTheNameHashAlone)
{
    // "tf" -> "uG" keeps 31 * a + b, and so the hash, unchanged.
    const char* lookalike = "RobotoSlabBold_tuG";
    // 31 * 116 + 102 and 31 * 117 + 71 are both 3698, and the characters before them are the same.
    ASSERT_EQ (nameHash (lookalike), nameHash ("RobotoSlabBold_ttf"));

    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource (lookalike, size), BinaryData::RobotoSlabBold_ttf);
    EXPECT_EQ (size, 126948);

    // The file name lookup compares the text itself.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (lookalike), nullptr);
}

TEST (AppFonts, FontsComeFromTheEmbeddedBytesWhenNoSystemFontExists)
{
    ASSERT_TRUE (systemFontsHidden);
    ASSERT_FALSE (juce::Font::findAllTypefaceNames().contains ("Roboto Slab"))
        << "this test needs a machine, or a font path, without Roboto Slab";

    const auto boldFont = AppFonts::bold (11.5f);
    const auto regularFont = AppFonts::regular (11.5f);

    // The same typeface object, not just the same name, rules out a fallback face picked by JUCE.
    EXPECT_EQ (boldFont.getTypefacePtr().get(), AppFonts::getRobotoSlabBold().get());
    EXPECT_EQ (regularFont.getTypefacePtr().get(), AppFonts::getRobotoSlabRegular().get());
    EXPECT_EQ (boldFont.getTypefaceName(), "Roboto Slab");
    EXPECT_EQ (boldFont.getTypefaceStyle(), "Bold");
    EXPECT_EQ (regularFont.getTypefaceStyle(), "Regular");

    // Real outlines, and the bold face is the heavier one.
    for (const auto& font : { boldFont, regularFont })
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "R", 0.0f, 0.0f);
        ASSERT_EQ (glyphs.getNumGlyphs(), 1);
        juce::Path outline;
        glyphs.getGlyph (0).createPath (outline);
        EXPECT_FALSE (outline.isEmpty());
    }

    // Two fonts drawing with one face would measure the same.
    EXPECT_GT (boldFont.getStringWidthFloat ("COMPRESSOR"), regularFont.getStringWidthFloat ("COMPRESSOR"));
}

TEST (AppFonts, PointHeightIsTheOneAskedFor)
{
    for (const auto height : { 8.0f, 8.5f, 11.5f, 12.0f })
    {
        EXPECT_NEAR (AppFonts::bold (height).getHeightInPoints(), height, 1.0e-4f);
        EXPECT_NEAR (AppFonts::regular (height).getHeightInPoints(), height, 1.0e-4f);
    }
}

TEST (AppFonts, EveryFontSharesOneTypefacePerWeight)
{
    const auto a = AppFonts::bold (11.5f);
    const auto b = AppFonts::bold (11.5f);
    // Another height must still reuse the face: the height belongs to the font, not to the shared
    // typeface.
    const auto c = AppFonts::bold (20.0f);

    EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get());
    EXPECT_EQ (a.getTypefacePtr().get(), c.getTypefacePtr().get());
    EXPECT_NE (a.getTypefacePtr().get(), AppFonts::regular (11.5f).getTypefacePtr().get());
}
