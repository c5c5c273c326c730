#include "ChainKernels.h"

// xsimd 8.1.0's own detection is not used: it reads AVX from the wrong CPUID leaf and never asks
// the operating system (XGETBV) whether it saves the wide registers. The compiler's runtime does both.
const ChainKernels& ChainKernels::forThisProcessor() noexcept
{
#if defined(QUORVANE_KERNELS_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return chainKernelsAvx2;
#endif
    return chainKernelsBaseline;
}
