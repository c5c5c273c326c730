/*
 * Redirects the process-wide HOME variable to a newly created folder between construction and
 * destruction.
 */
#include "TempHome.h"

#include <cstdlib>

TempHome::TempHome()
{
    if (const auto* existing = std::getenv ("HOME"))
    {
        previousHome = existing;
        hadPreviousHome = true;
    }

    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/quorvane-home-XXXXXX";
    if (const auto* created = ::mkdtemp (pattern))
        home = juce::File (juce::String (created));

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

TempHome::~TempHome()
{
    if (hadPreviousHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);

    // The prefix check keeps the recursive delete from running on an empty path when mkdtemp
    // failed.
    if (home.getFullPathName().startsWith ("/tmp/quorvane-home-"))
        home.deleteRecursively();
}

juce::File TempHome::quorvaneFolder() const
{
    return home.getChildFile (".config").getChildFile ("Pelridge").getChildFile ("Quorvane");
}
