#pragma once

#include <cmath>
#include <limits>

// Linear value ramp for the smoothed settings. A ramp of n steps lands on its target exactly
// on the n-th call of next(); re-targeting an unchanged value never restarts it.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    int countdown = 0;
    float step = 0.0f;
    int stepsToTarget = 0;

    void setLength (int steps) noexcept
    {
        stepsToTarget = steps;
        current = target;
        countdown = 0;
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    void setTarget (float value) noexcept
    {
        if (approximatelyEqual (value, target))
            return;

        if (stepsToTarget <= 0)
        {
            jumpTo (value);
            return;
        }

        target = value;
        countdown = stepsToTarget;
        step = (value - current) / (float) countdown;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }

    static bool approximatelyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
};
