#pragma once

#include <cmath>

// Single-precision functions evaluated through the double-precision exponential, which is much
// faster than the float hyperbolic tangent of the C library; the result is within float rounding.
namespace FloatMath
{
    inline float tanh (float x) noexcept
    {
        const auto ax = std::abs (x);

        // Below 2^-12 the cubic term alone decides the last float bit.
        if (ax < 0.000244140625f)
        {
            const auto xd = (double) x;
            return (float) (xd - xd * xd * xd / 3.0);
        }

        // tanh(10) already rounds to 1 in single precision.
        if (ax >= 10.0f)
            return std::copysign (1.0f, x);

        // Not a number falls through to here and stays not a number.
        const auto e = std::exp (2.0 * (double) ax);
        return std::copysign ((float) ((e - 1.0) / (e + 1.0)), x);
    }
}
