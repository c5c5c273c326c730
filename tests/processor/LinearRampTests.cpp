/*
 * Checks a ramp that moves a value to its target in a fixed number of equal steps. setLength gives
 * the step count, setTarget derives the step from the current value, and next advances once and
 * returns the new value. The tests read the ramp's fields directly to see its state between calls.
 */
#include <gtest/gtest.h>

#include "processor/LinearRamp.h"

TEST (LinearRamp, TwentyMillisecondsAt44k1LandsExactlyOnTheLastStep)
{
    LinearRamp ramp;
    // 882 steps are 0.02 s at 44100 Hz.
    ramp.setLength (882);
    ramp.setTarget (1.0f);
    EXPECT_FLOAT_EQ (ramp.step, 1.0f / 882.0f);

    float v = 0.0f;
    for (int i = 0; i < 881; ++i)
        v = ramp.next();

    // After 881 steps the value must still be short of the target; step 882 has to return exactly
    // 1.0f, whatever rounding the additions gathered.
    EXPECT_LT (v, 1.0f);
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_EQ (ramp.next(), 1.0f);
}

TEST (LinearRamp, UnpreparedRampJumpsAtOnce)
{
    LinearRamp ramp;
    ramp.setTarget (0.75f);
    EXPECT_EQ (ramp.current, 0.75f);
    EXPECT_EQ (ramp.countdown, 0);
    EXPECT_EQ (ramp.next(), 0.75f);
}

TEST (LinearRamp, RetargetingTheSameValueDoesNotRestartTheRamp)
{
    LinearRamp ramp;
    ramp.setLength (100);
    ramp.setTarget (1.0f);
    for (int i = 0; i < 40; ++i)
        ramp.next();

    const auto before = ramp;
    ramp.setTarget (1.0f);
    ramp.setTarget (1.0f + 1.0e-8f); // within float epsilon of the target
    EXPECT_EQ (ramp.countdown, before.countdown);
    EXPECT_EQ (ramp.step, before.step);
    EXPECT_EQ (ramp.current, before.current);
}

TEST (LinearRamp, NewTargetMidwayTakesTheFullLengthFromTheCurrentValue)
{
    LinearRamp ramp;
    ramp.setLength (100);
    ramp.setTarget (1.0f);
    for (int i = 0; i < 50; ++i)
        ramp.next();

    const auto from = ramp.current;
    // The ramp is near 0.5 here, so the new step is about -1.5 / 100 = -0.015.
    ramp.setTarget (-1.0f);
    EXPECT_EQ (ramp.countdown, 100);
    EXPECT_FLOAT_EQ (ramp.step, (-1.0f - from) / 100.0f);

    float v = 0.0f;
    for (int i = 0; i < 100; ++i)
        v = ramp.next();
    EXPECT_EQ (v, -1.0f);
}

TEST (LinearRamp, SetLengthSettlesOnTheTarget)
{
    LinearRamp ramp;
    ramp.setLength (10);
    ramp.setTarget (2.0f);
    ramp.next();
    // One step of 0.2 has been taken, so this call must jump from 0.2 to 2.0 and drop the nine
    // steps left.
    ramp.setLength (20);
    EXPECT_EQ (ramp.current, 2.0f);
    EXPECT_EQ (ramp.countdown, 0);
    EXPECT_EQ (ramp.stepsToTarget, 20);
}

TEST (LinearRamp, NonFiniteTargetsCompareOnlyByExactEquality)
{
    EXPECT_TRUE (LinearRamp::approximatelyEqual (INFINITY, INFINITY));
    EXPECT_FALSE (LinearRamp::approximatelyEqual (NAN, NAN));
    EXPECT_FALSE (LinearRamp::approximatelyEqual (1.0f, INFINITY));
    EXPECT_TRUE (LinearRamp::approximatelyEqual (0.0f, 1.0e-39f));
    EXPECT_FALSE (LinearRamp::approximatelyEqual (1.0f, 1.0f + 4.0e-7f));
}
