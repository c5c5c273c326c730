#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Switches the process's C numeric locale to one whose decimal point is a comma, as a host running
// in German or French has it, for as long as it lives; the previous locale comes back afterwards.
// The locale is compiled into a temporary folder with glibc's localedef from a few lines of source
// and a small ASCII character map, so no locale needs to be installed.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();

    // True when the C library now writes 2.5 as "2,5".
    bool isActive() const noexcept { return active; }

private:
    juce::File folder;
    std::string previousLocale;
    juce::String previousLocPath;
    bool hadLocPath = false;
    bool active = false;
};
