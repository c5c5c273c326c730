#include <gtest/gtest.h>

#include "processor/LinearRamp.h"

TEST (LinearRamp, TwentyMillisecondsAt44k1LandsExactlyOnTheLastStep)
{
    LinearRamp ramp;
    ramp.setLength (882);
    ramp.setTarget (1.0f);
    EXPECT_FLOAT_EQ (ramp.step, 1.0f / 882.0f);

    float v = 0.0f;
    for (int i = 0; i < 881; ++i)
        v = ramp.next();

    EXPECT_LT (v, 1.0f);
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_EQ (ramp.next(), 1.0f);
}
