#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

// What the processor makes of the host's samples before anything uses them (the chain, its dry
// path and bypass fade, the spectrum queues): a sample that is not a number or is infinite becomes
// silence, and a finite one beyond +-limit (+600 dBFS) is held at the limit. Below that limit the
// makeup gain, the crossovers, the colouration and the spectrum analysis all stay far from
// overflow, so no stage can turn the input into a non-finite sample.
struct InputSanitizer
{
    static constexpr float limit = 1.0e30f;

    // On the bit pattern: integer selects that loops turn into a few vector instructions, and
    // that no floating-point mode (flush to zero, trapping) can change.
    static float sanitize (float x) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const std::int32_t magnitude = bits & std::numeric_limits<std::int32_t>::max();
        const std::int32_t held = magnitude > limitBits ? ((bits & std::numeric_limits<std::int32_t>::min()) | limitBits) : bits;
        const std::int32_t result = magnitude < infinityBits ? held : 0; // infinity and NaN lie above
        float y;
        std::memcpy (&y, &result, sizeof y);
        return y;
    }

    static void copy (const float* source, float* destination, int numSamples) noexcept;

    static constexpr std::int32_t limitBits = 0x7149f2ca;    // 1.0e30f
    static constexpr std::int32_t infinityBits = 0x7f800000;
};
