/*
 * Reduces a wheel event to its sign while toggled on with a callback set; other events, including
 * deltas within 0.001, reach the base component.
 */
#include "editor/controls/RatioStepButton.h"

RatioStepButton::RatioStepButton() = default;
RatioStepButton::~RatioStepButton() = default;

void RatioStepButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (getToggleState() && std::abs (wheel.deltaY) > 0.001f && onWheelStep != nullptr)
    {
        onWheelStep (wheel.deltaY > 0.0f ? 1 : -1);
        return;
    }

    juce::Component::mouseWheelMove (e, wheel);
}
