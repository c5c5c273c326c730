#include "editor/controls/SteppedRatioSlider.h"

int nearestRatioStepIndex (double value)
{
    int best = 0;

    // Strictly nearer only, so a value halfway between two steps keeps the lower one.
    for (int i = 1; i < (int) ratioSteps.size(); ++i)
        if (std::abs (value - ratioSteps[(size_t) i]) < std::abs (value - ratioSteps[(size_t) best]))
            best = i;

    return best;
}

SteppedRatioSlider::SteppedRatioSlider() = default;
SteppedRatioSlider::~SteppedRatioSlider() = default;

bool SteppedRatioSlider::isStepping() const
{
    // Read at the moment of the call: Shift pressed mid-drag frees the knob at once.
    return steppedMode && ! juce::ModifierKeys::currentModifiers.isShiftDown();
}

double SteppedRatioSlider::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    if (isStepping())
        return ratioSteps[(size_t) nearestRatioStepIndex (attemptedValue)];

    return attemptedValue;
}

void SteppedRatioSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isStepping() || std::abs (wheel.deltaY) <= 0.001f)
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }

    const auto index = nearestRatioStepIndex (getValue());
    const auto last = (int) ratioSteps.size() - 1;

    // At an end the event is still consumed, so the parent does not scroll.
    if (wheel.deltaY > 0.0f && index < last)
        setValue (ratioSteps[(size_t) (index + 1)], juce::sendNotificationSync);
    else if (wheel.deltaY < 0.0f && index > 0)
        setValue (ratioSteps[(size_t) (index - 1)], juce::sendNotificationSync);
}
