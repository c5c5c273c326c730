#pragma once

#include <juce_core/juce_core.h>

// Points HOME at a fresh temporary folder for as long as it lives, and restores the previous HOME
// afterwards; the folder and all it holds are deleted.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    juce::File folder() const { return home; }

    // The application-data folder the plug-in uses under this HOME (~/.config/Pelridge/Quorvane).
    juce::File quorvaneFolder() const;

private:
    juce::File home;
    juce::String previousHome;
    bool hadPreviousHome = false;
};
