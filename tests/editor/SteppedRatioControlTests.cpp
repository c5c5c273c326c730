/*
 * Checks how a ratio slider and a button turn typed values, drags and wheel turns into moves along
 * a fixed table of ratio steps. Synthetic mouse events go straight to the controls' handlers, and
 * the outcome is read from the value, the callbacks and a parent that counts the wheel events
 * reaching it. The knob steps while steppedMode is on and shift is up; otherwise it moves freely.
 * The knob's mouse tests share a fixture that starts each of them at 4.
 */
#include <gtest/gtest.h>

#include "MouseEvents.h"
#include "editor/controls/RatioStepButton.h"
#include "editor/controls/SteppedRatioSlider.h"

#include <algorithm>

namespace
{
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

bool isRatioStep (double v)
{
    // The tolerance absorbs rounding from the slider's conversions between travel and value, so
    // 4.0000000001 still counts as 4.
    return std::any_of (ratioSteps.begin(), ratioSteps.end(), [v] (double s) { return std::abs (v - s) < 1.0e-9; });
}

// The ratio knob as the editor sets it up: the ratio parameter's range, a 68 x 68 rotary area,
// inside a parent that records any wheel event passed up to it.
struct RatioKnobFixture : ::testing::Test
{
    RatioKnobFixture()
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // A skew below 1 gives the low ratios more of the travel: the halfway point is about 5.1,
        // not 10.5. The range starts at 1, below the lowest step of 2, so a legal value can lie
        // under the whole table.
        knob.setNormalisableRange ({ 1.0, 20.0, 0.1, 0.45 });
        knob.setBounds (0, 0, 68, 68);
        parent.setBounds (0, 0, 200, 200);
        parent.addAndMakeVisible (knob);
        knob.setValue (4.0, juce::dontSendNotification);
    }

    void wheel (float deltaY, float deltaX = 0.0f)
    {
        knob.mouseWheelMove (mouseEventAt (knob, 34.0f, 34.0f), wheelDelta (deltaY, deltaX));
    }

    // Declared before the knob, so the knob is destroyed first, while its parent still exists.
    WheelRecordingParent parent;
    SteppedRatioSlider knob;
};
} // namespace

TEST (RatioSteps, NearestStepTiesGoToTheLowerStep)
{
    struct Case
    {
        double value, step;
    };
    // A midpoint belongs to the step below it: 6.0 gives 4, while 6.1 gives 8. Values beyond the
    // table, 35 and -3, go to its nearest end.
    const Case cases[] = { { 1.0, 2.0 },  { 2.0, 2.0 },  { 3.0, 2.0 },   { 3.01, 4.0 }, { 5.9, 4.0 },
                           { 6.0, 4.0 },  { 6.1, 8.0 },  { 10.0, 8.0 },  { 10.1, 12.0 }, { 16.0, 12.0 },
                           { 16.1, 20.0 }, { 20.0, 20.0 }, { 35.0, 20.0 }, { -3.0, 2.0 } };

    // No range is set on this knob, so results such as 12 and 20 come from the step table alone.
    SteppedRatioSlider knob;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (ratioSteps[(size_t) nearestRatioStepIndex (c.value)], c.step);
        EXPECT_EQ (knob.snapValue (c.value, juce::Slider::absoluteDrag), c.step);
    }
}

TEST (RatioSteps, ShiftOrStepModeOffLeavesTypedAndDraggedValuesFree)
{
    SteppedRatioSlider knob;
    {
        // The inner block ends the hold before the later checks; with shift still down, the last
        // one would see 5.9 instead of 4.
        ScopedModifiers held (shift);
        EXPECT_EQ (knob.snapValue (5.9, juce::Slider::notDragging), 5.9);
    }
    knob.steppedMode = false;
    EXPECT_EQ (knob.snapValue (5.9, juce::Slider::notDragging), 5.9);
    knob.steppedMode = true;
    EXPECT_EQ (knob.snapValue (5.9, juce::Slider::notDragging), 4.0);
}

TEST_F (RatioKnobFixture, ValueSetByHostOrPresetIsShownExactly)
{
    // A programmatic setValue does not pass through snapValue, so 5.9 stays even though step mode
    // is on.
    knob.setValue (5.9, juce::sendNotificationSync);
    EXPECT_NEAR (knob.getValue(), 5.9, 1.0e-9);
}

TEST_F (RatioKnobFixture, DraggingInStepModeLandsOnlyOnRatioSteps)
{
    std::vector<double> seen;
    knob.onValueChange = [&] { seen.push_back (knob.getValue()); };

    knob.mouseDown (mouseEventAt (knob, 34.0f, 34.0f));
    // Smaller y is upwards. The last drag is at dy = 200, the same point as the release at -166,
    // so letting go adds no movement.
    for (int dy = 2; dy <= 200; dy += 3)
        knob.mouseDrag (mouseEventAt (knob, 34.0f, 34.0f - (float) dy, {}, true));
    knob.mouseUp (mouseEventAt (knob, 34.0f, -166.0f, {}, true));

    // all_of is true for an empty list, so without this check a drag that changed nothing would
    // pass.
    ASSERT_FALSE (seen.empty());
    EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), isRatioStep));
    EXPECT_NEAR (seen.back(), 20.0, 1.0e-9) << "a long drag up reaches the top step";
}

TEST_F (RatioKnobFixture, DraggingWithShiftOrStepModeOffMovesFreely)
{
    for (const bool useShift : { true, false })
    {
        SCOPED_TRACE (useShift ? "shift held" : "step mode off");
        knob.setValue (4.0, juce::dontSendNotification);
        // One condition is broken per pass: shift held with step mode on, then step mode off with
        // no modifier.
        knob.steppedMode = useShift;
        // Must precede the events below, which copy currentModifiers when they are built.
        ScopedModifiers held (useShift ? shift : juce::ModifierKeys());

        std::vector<double> seen;
        knob.onValueChange = [&] { seen.push_back (knob.getValue()); };

        knob.mouseDown (mouseEventAt (knob, 34.0f, 34.0f, juce::ModifierKeys::currentModifiers));
        for (int dy = 2; dy <= 60; dy += 2)
            knob.mouseDrag (mouseEventAt (knob, 34.0f, 34.0f - (float) dy, juce::ModifierKeys::currentModifiers, true));
        knob.mouseUp (mouseEventAt (knob, 34.0f, -26.0f, juce::ModifierKeys::currentModifiers, true));

        EXPECT_TRUE (std::any_of (seen.begin(), seen.end(), [] (double v) { return ! isRatioStep (v); }));
        // The callback refers to this pass's local vector, so it is cleared before that vector
        // goes away.
        knob.onValueChange = nullptr;
    }
    knob.steppedMode = true;
}

TEST_F (RatioKnobFixture, WheelMovesOneStepPerEventAndNotifiesAtOnce)
{
    int notifications = 0;
    knob.onValueChange = [&] { ++notifications; };

    // Stepping counts from the nearest step, not from the value: 5.9 counts as 4, so one step up
    // is 8. The size of the delta is irrelevant, as 0.05 and 0.5 each move one step.
    knob.setValue (5.9, juce::dontSendNotification); // nearest step 4
    wheel (0.05f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 8.0);
    wheel (0.5f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0);
    wheel (-0.01f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 8.0);

    knob.setValue (3.0, juce::dontSendNotification); // a tie: nearest step 2
    wheel (1.0f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 4.0);

    EXPECT_EQ (notifications, 4);
    EXPECT_EQ (parent.wheelEvents, 0);
}

TEST_F (RatioKnobFixture, WheelPastEitherEndIsConsumedWithoutMovingOrScrolling)
{
    struct Case
    {
        double start;
        float deltaY;
    };
    // The start value must survive even when it is off the table: 1 is nearest to 2 and 17 to 20,
    // and with no step beyond those the knob is not pulled onto them either.
    for (const auto& c : { Case { 20.0, 1.0f }, Case { 2.0, -1.0f }, Case { 1.0, -1.0f }, Case { 17.0, 0.2f } })
    {
        SCOPED_TRACE (c.start);
        knob.setValue (c.start, juce::dontSendNotification);
        wheel (c.deltaY);
        EXPECT_NEAR (knob.getValue(), c.start, 1.0e-9);
    }
    EXPECT_EQ (parent.wheelEvents, 0);
}

TEST_F (RatioKnobFixture, WheelWithShiftOrStepModeOffMovesFreely)
{
    {
        ScopedModifiers held (shift);
        wheel (0.1f);
        EXPECT_GT (knob.getValue(), 4.0);
        EXPECT_FALSE (isRatioStep (knob.getValue()));
    }

    knob.steppedMode = false;
    knob.setValue (4.0, juce::dontSendNotification);
    wheel (-0.1f);
    EXPECT_LT (knob.getValue(), 4.0);
    EXPECT_FALSE (isRatioStep (knob.getValue()));
}

TEST_F (RatioKnobFixture, HorizontalOrTinyWheelIsNoStepRequest)
{
    // These go to the stock slider, whose small move is snapped back to the current step.
    wheel (0.0f, -0.3f);
    // From 4, a move has to go above 6 or down to 3 before it snaps to another step.
    EXPECT_DOUBLE_EQ (knob.getValue(), 4.0);
    wheel (0.001f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 4.0) << "0.001 is not a step request";
    EXPECT_EQ (parent.wheelEvents, 0);
}

TEST (RatioStepButton, WheelStepsWhileOnAndPassesToTheParentOtherwise)
{
    WheelRecordingParent parent;
    RatioStepButton button;
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 68, 18);

    std::vector<int> steps;
    auto wheel = [&] (float dy, float dx = 0.0f)
    { button.mouseWheelMove (mouseEventAt (button, 10.0f, 9.0f), wheelDelta (dy, dx)); };

    wheel (0.2f); // off, no callback
    EXPECT_EQ (parent.wheelEvents, 1);

    button.onWheelStep = [&] (int direction) { steps.push_back (direction); };
    wheel (0.2f); // still off
    EXPECT_EQ (parent.wheelEvents, 2);

    button.setToggleState (true, juce::dontSendNotification);
    wheel (0.2f);
    // Just past the limit of 0.001, which itself does not count, as the calls below show.
    wheel (-0.0011f);
    EXPECT_EQ (steps, (std::vector<int> { 1, -1 }));
    EXPECT_EQ (parent.wheelEvents, 2);

    wheel (0.001f);
    wheel (-0.001f);
    wheel (0.0f, 0.5f); // horizontal only
    EXPECT_EQ (steps.size(), 2u);
    // The three ignored events reach the parent, taking its count from 2 to 5.
    EXPECT_EQ (parent.wheelEvents, 5);
}
