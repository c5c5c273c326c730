#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by hand, so controls can be driven without a window or a real pointer.
// Each event gets its own time stamp: the slider ignores a wheel event with the time of the last one.
inline juce::MouseEvent mouseEventAt (juce::Component& target, float x, float y,
                                      juce::ModifierKeys mods = {}, bool wasDragged = false)
{
    static juce::int64 clockMs = juce::Time::currentTimeMillis();
    const juce::Time now (++clockMs);
    const juce::Point<float> position (x, y);

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1,
                             wasDragged);
}

inline juce::MouseWheelDetails wheelDelta (float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// A parent that records the wheel events its children pass up.
struct WheelRecordingParent : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEvents; }
    int wheelEvents = 0;
};

// Sets the modifier keys the controls read at the moment of a call, and restores them afterwards.
struct ScopedModifiers
{
    explicit ScopedModifiers (juce::ModifierKeys mods) : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = mods;
    }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = previous; }

    juce::ModifierKeys previous;
};
