#include "InputSanitizer.h"

// Twice the samples per instruction where the processor has AVX2, chosen once when the library
// loads (an indirect function of glibc), never on the audio thread. Not under ThreadSanitizer,
// whose runtime is not up yet when the loader runs the choice.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && defined(__GLIBC__) \
    && ! defined(__SANITIZE_THREAD__)
 #define QUORVANE_WIDEST_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define QUORVANE_WIDEST_CLONES
#endif

QUORVANE_WIDEST_CLONES
void InputSanitizer::copy (const float* source, float* destination, int numSamples) noexcept
{
    // A plain copy that also notes whether any magnitude lies beyond the limit (infinity and NaN
    // included): one subtraction and one OR per sample, about what the copy alone costs. Only a
    // run that holds such a sample pays for the selects.
    std::int32_t beyond = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = source[i];
        destination[i] = x;
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        beyond |= limitBits - (bits & std::numeric_limits<std::int32_t>::max());
    }

    if (beyond >= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
        destination[i] = sanitize (destination[i]);
}
