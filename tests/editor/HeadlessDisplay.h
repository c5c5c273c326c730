#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Without a display JUCE knows no monitor, and components that place themselves on one (an
// AlertWindow centres itself in its constructor) would dereference a null display. This gives
// the desktop one 1920 x 1080 stand-in monitor when it has none.
inline void ensureHeadlessDisplay()
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    if (! displays.displays.isEmpty())
        return;

    juce::Displays::Display display {};
    display.isMain = true;
    display.totalArea = display.userArea = { 0, 0, 1920, 1080 };
    display.scale = 1.0;
    display.dpi = 96.0;
    displays.displays.add (display);
}
