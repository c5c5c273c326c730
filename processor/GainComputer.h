#pragma once

// The style blend and the static gain curve, written once as templates on the value type: the
// chain's kernels instantiate them for their vectors of samples (xsimd batches, per sample), the
// automatic makeup for a plain float (41 levels, at block rate).
//
// Internal linkage on purpose: every translation unit keeps its own copy, compiled for its own
// instruction set, so that the AVX2 kernels' copy can never be linked in where the baseline code
// runs (see ChainKernels.h).
namespace GainComputer
{
namespace
{
    // The two vector operations the formulas use, for a plain float; a batch finds xsimd's own
    // through argument-dependent lookup.
    inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
    inline float max (float a, float b) noexcept { return a < b ? b : a; }

    // 0 = FET, 1 = OPTO, 2 = TUBE; neighbours blend linearly, FET and TUBE never mix.
    template <class V>
    struct StyleWeights
    {
        V fet, opto, tube;

        static StyleWeights fromStyle (const V& style) noexcept
        {
            const auto low = style <= V (1.0f);
            return { select (low, V (1.0f) - style, V (0.0f)),
                     select (low, style, V (2.0f) - style),
                     select (style > V (1.0f), style - V (1.0f), V (0.0f)) };
        }
    };

    template <class V>
    struct Curve
    {
        V thresholdDb, ratio, kneeDb;

        // Target gain change in dB (0 or negative) for an input level in dB. Both knee shapes are
        // computed and the width picks one, so that a vector takes no branch; the soft knee's
        // division by a width of 0 is never the one picked.
        V gainChangeDb (const V& levelDb, const StyleWeights<V>& w) const noexcept
        {
            const auto kneeWidth = kneeDb * ((V (0.75f) * w.fet + V (1.15f) * w.opto) + V (1.5f) * w.tube);
            const auto over = levelDb - thresholdDb;
            const auto effectiveRatio = ratio + V (0.25f) * w.tube * max (over, V (0.0f));
            const auto slope = V (1.0f) / effectiveRatio - V (1.0f);
            const auto above = slope * over;

            const auto halfKnee = kneeWidth / V (2.0f);
            const auto intoKnee = over + halfKnee;
            const auto inKnee = (intoKnee * intoKnee * slope) / (V (2.0f) * kneeWidth);
            const auto soft = select (levelDb <= thresholdDb - halfKnee, V (0.0f),
                                      select (levelDb >= thresholdDb + halfKnee, above, inKnee));
            const auto hard = select (levelDb > thresholdDb, above, V (0.0f));

            return select (kneeWidth > V (0.001f), soft, hard);
        }
    };
}
}
