#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "TempHome.h"

// HOME is replaced before JUCE starts, so even a test that forgets its own TempHome cannot
// touch the real user folders.
int main (int argc, char** argv)
{
    TempHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
