/*
 * Compiles a numeric locale with a decimal comma into a temporary folder, then points LOCPATH
 * there and selects it for LC_NUMERIC. The constructor records the earlier locale and LOCPATH
 * before any step that can return early, so the destructor knows what to restore even after a
 * failure. The active flag is set only by a probe print at the very end.
 */
#include "CommaDecimalLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char* const localeName = "qv_COMMA";

juce::String asciiCharacterMap()
{
    juce::String map ("<code_set_name> QV_ASCII\n<escape_char> /\n<mb_cur_max> 1\n<mb_cur_min> 1\nCHARMAP\n");
    // Each code point maps to the byte of the same value: 65 gives "<U0041> /x41" and 10 gives
    // "<U000A> /x0a".
    for (int c = 0; c < 128; ++c)
        map << "<U" << juce::String::toHexString (c).paddedLeft ('0', 4).toUpperCase() << "> /x"
            << juce::String::toHexString (c).paddedLeft ('0', 2) << "\n";
    return map + "END CHARMAP\n";
}

bool compileLocale (const juce::File& folder)
{
    const auto source = folder.getChildFile ("comma.src");
    const auto charmap = folder.getChildFile ("ascii.cm");
    if (! source.replaceWithText ("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n")
        || ! charmap.replaceWithText (asciiCharacterMap()))
        return false;

    // -c: the source defines only LC_NUMERIC; the missing categories are warnings, not failures.
    juce::ChildProcess localedef;
    if (! localedef.start (juce::StringArray { "localedef", "-c", "-f", charmap.getFullPathName(), "-i",
                                               source.getFullPathName(),
                                               folder.getChildFile (localeName).getFullPathName() },
                           0))
        return false;

    localedef.waitForProcessToFinish (30000);
    // The compiled file decides success rather than the exit code, which localedef can make
    // nonzero for mere warnings.
    return folder.getChildFile (localeName).getChildFile ("LC_NUMERIC").existsAsFile();
}
} // namespace

CommaDecimalLocale::CommaDecimalLocale()
{
    // A null locale name only queries; the result is copied because a later setlocale call may
    // overwrite its buffer.
    if (const auto* current = std::setlocale (LC_NUMERIC, nullptr))
        previousLocale = current;

    if (const auto* existing = std::getenv ("LOCPATH"))
    {
        previousLocPath = existing;
        hadLocPath = true;
    }

    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorvane-locale", {});
    if (! folder.createDirectory() || ! compileLocale (folder))
        return;

    // glibc reads LOCPATH on every setlocale call.
    ::setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
    if (std::setlocale (LC_NUMERIC, localeName) == nullptr)
        return;

    // Zero-filled, and roomy enough for "2,5" and its terminator.
    char probe[16] {};
    std::snprintf (probe, sizeof (probe), "%.1f", 2.5);
    active = std::strcmp (probe, "2,5") == 0;
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale (LC_NUMERIC, previousLocale.empty() ? "C" : previousLocale.c_str());

    if (hadLocPath)
        ::setenv ("LOCPATH", previousLocPath.toRawUTF8(), 1);
    else
        ::unsetenv ("LOCPATH");

    folder.deleteRecursively();
}
