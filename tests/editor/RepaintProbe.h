#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaint requests a component makes while it has no window: repaint() of a visible
// component always reaches its cached image first, so a counting image sees every request.
class RepaintProbe
{
public:
    explicit RepaintProbe (juce::Component& c) : component (c)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Counter (count));
        count = 0;  // installing the image asks for a repaint itself
    }

    ~RepaintProbe() { component.setCachedComponentImage (nullptr); }

    int takeCount() noexcept { return std::exchange (count, 0); }

private:
    struct Counter : juce::CachedComponentImage
    {
        explicit Counter (int& c) : target (c) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++target; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++target; return false; }
        void releaseResources() override {}
        int& target;
    };

    juce::Component& component;
    int count = 0;
};
