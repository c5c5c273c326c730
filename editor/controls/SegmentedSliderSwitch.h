#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Two-segment switch (off = left segment, on = right segment) with a thumb that glides to the
// selected half. A click or drag selects the half under the mouse; space or return flips it.
// The glide advances on the editor's shared timer through advanceAnimation().
class SegmentedSliderSwitch : public juce::Button
{
public:
    SegmentedSliderSwitch (const juce::String& leftText, const juce::String& rightText);
    ~SegmentedSliderSwitch() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // One glide step: 35 % of the remaining way, the last 0.4 px snapped. Repaints only on a move.
    void advanceAnimation();

    juce::String leftText;
    juce::String rightText;
    float thumbX = -1.0f; // left edge of the thumb; -1 until first placed

private:
    void selectSideAt (const juce::MouseEvent& e);
    float thumbTarget() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedSliderSwitch)
};
