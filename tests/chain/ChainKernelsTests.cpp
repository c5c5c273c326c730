#include <gtest/gtest.h>

#include "processor/ChainKernels.h"

#include <iostream>

// One binary for every x86-64 processor: the AVX2 kernels where the processor (and its operating
// system) can run them, the baseline ones everywhere else. NEON on arm64.
TEST (ChainKernels, WidestInstructionSetTheProcessorRunsIsChosen)
{
    const auto& chosen = ChainKernels::forThisProcessor();
    ASSERT_NE (chosen.run, nullptr);
    ASSERT_NE (chosen.name, nullptr);
    std::cout << "chain kernels chosen on this processor: " << chosen.name << std::endl;

#if defined(QUORVANE_KERNELS_AVX2)
    EXPECT_STREQ (chainKernelsBaseline.name, "sse2");
    EXPECT_STREQ (chainKernelsAvx2.name, "fma3+avx2");

    __builtin_cpu_init();
    const auto avx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    EXPECT_EQ (&chosen, avx2 ? &chainKernelsAvx2 : &chainKernelsBaseline);
#elif defined(__aarch64__)
    EXPECT_STREQ (chosen.name, "arm64+neon");
    EXPECT_EQ (&chosen, &chainKernelsBaseline);
#else
    EXPECT_EQ (&chosen, &chainKernelsBaseline);
#endif
}
