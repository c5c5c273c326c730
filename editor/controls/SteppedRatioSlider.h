#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The ratio values the STEP mode moves through, lowest first.
inline constexpr std::array<double, 5> ratioSteps { 2.0, 4.0, 8.0, 12.0, 20.0 };

// Index into ratioSteps of the step nearest to value; a tie goes to the lower step.
int nearestRatioStepIndex (double value);

// The ratio knob. In stepped mode the user's drags, typed values and wheel movements land on
// ratioSteps only, unless Shift is held; values set by the host or a preset are shown as they are.
class SteppedRatioSlider : public juce::Slider
{
public:
    SteppedRatioSlider();
    ~SteppedRatioSlider() override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    bool steppedMode = true;

private:
    bool isStepping() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SteppedRatioSlider)
};
