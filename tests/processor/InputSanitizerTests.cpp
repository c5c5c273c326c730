/*
 * Checks a float filter that turns NaN and infinities into 0, limits magnitudes above 1e30 to that
 * value with the sign kept, and leaves other samples unchanged. The single-value call and the
 * block copy are held to the same table of cases. The copy is then swept over lengths and bad
 * positions, with the single-value call supplying the expected repair.
 */
#include <gtest/gtest.h>

#include "processor/InputSanitizer.h"

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Compares bytes because == treats 0.0f and -0.0f as equal, which would hide a lost sign.
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
}

TEST (InputSanitizer, MapsEachKindOfSampleToItsDefinedValue)
{
    using L = std::numeric_limits<float>;
    // The subnormal entries fail if tiny values are flushed to zero, and 9.9e29, just under the
    // limit, must come through untouched.
    struct Case { float in, out; } cases[] = {
        { L::quiet_NaN(), 0.0f },  { -L::quiet_NaN(), 0.0f },   { L::signaling_NaN(), 0.0f },
        { L::infinity(), 0.0f },   { -L::infinity(), 0.0f },
        { L::max(), 1.0e30f },     { -L::max(), -1.0e30f },     { 2.0e30f, 1.0e30f },
        { 1.0e30f, 1.0e30f },      { -1.0e30f, -1.0e30f },      { 9.9e29f, 9.9e29f },
        { 0.5f, 0.5f },            { -0.25f, -0.25f },          { 0.0f, 0.0f },  { -0.0f, -0.0f },
        { L::denorm_min(), L::denorm_min() },                   { -1.0e-40f, -1.0e-40f },
        { L::min(), L::min() },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (sameBits (InputSanitizer::sanitize (c.in), c.out)) << c.in;

        float copied = 123.0f;
        InputSanitizer::copy (&c.in, &copied, 1);
        EXPECT_TRUE (sameBits (copied, c.out)) << c.in;
    }
}

// The copy runs in vectors with a scalar tail: a bad sample is caught wherever it sits, and a run
// without one comes through bit for bit.
TEST (InputSanitizer, CopyCatchesABadSampleAtEveryPositionOfEveryLength)
{
    for (int n = 1; n <= 70; ++n)
    {
        std::vector<float> source ((size_t) n), copied ((size_t) n);
        for (int i = 0; i < n; ++i)
            source[(size_t) i] = 0.01f * (float) (i - 30);

        InputSanitizer::copy (source.data(), copied.data(), n);
        ASSERT_EQ (std::memcmp (source.data(), copied.data(), sizeof (float) * (size_t) n), 0) << n;

        for (int bad = 0; bad < n; ++bad)
        {
            for (auto value : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 3.0e30f })
            {
                auto withBad = source;
                withBad[(size_t) bad] = value;
                InputSanitizer::copy (withBad.data(), copied.data(), n);

                // Neighbours are checked too: a repair may change only the bad sample, not the
                // others that share its vector.
                for (int i = 0; i < n; ++i)
                {
                    const auto expected = i == bad ? InputSanitizer::sanitize (value) : source[(size_t) i];
                    ASSERT_TRUE (sameBits (copied[(size_t) i], expected)) << "length " << n << ", bad at " << bad << ", sample " << i;
                }
            }
        }
    }
}
