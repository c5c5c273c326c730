#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

// The calling thread's floating-point mode: MXCSR on x86-64, FPCR on arm64 (the registers
// juce::ScopedNoDenormals sets; the framework keeps its own accessors private).
namespace FloatingPointMode
{
   #if defined(__x86_64__) || defined(_M_X64)
    // Flush-to-zero and denormals-are-zero.
    constexpr std::uint64_t flushesDenormals = 0x8040;

    inline std::uint64_t read() noexcept { return _mm_getcsr(); }
    inline void write (std::uint64_t mode) noexcept { _mm_setcsr ((unsigned int) mode); }
   #elif defined(__aarch64__)
    // FZ, which covers inputs and results alike.
    constexpr std::uint64_t flushesDenormals = std::uint64_t (1) << 24;

    inline std::uint64_t read() noexcept
    {
        std::uint64_t mode;
        asm volatile ("mrs %0, fpcr" : "=r" (mode));
        return mode;
    }

    inline void write (std::uint64_t mode) noexcept { asm volatile ("msr fpcr, %0" : : "r" (mode)); }
   #else
    #error "no floating-point mode register known for this architecture"
   #endif
}
