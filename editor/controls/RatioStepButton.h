#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The STEP button under the ratio knob: while it is on, vertical wheel movement over it becomes
// one ratio step per event (+1 up, -1 down) through onWheelStep; otherwise the wheel goes to the parent.
class RatioStepButton : public juce::TextButton
{
public:
    RatioStepButton();
    ~RatioStepButton() override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    std::function<void (int direction)> onWheelStep;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioStepButton)
};
