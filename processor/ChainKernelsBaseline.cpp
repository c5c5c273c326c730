// The chain's kernels for the instruction set every processor of the target has: SSE2 on x86-64,
// NEON on arm64. Built with the target's default flags.
#define QUORVANE_KERNEL_NAMESPACE chain_kernels_baseline
#include "ChainKernelsImpl.h"

#if defined(__aarch64__) || defined(_M_ARM64)
using BaselineArch = xsimd::neon64;
#elif defined(__SSE2__) || defined(_M_X64)
using BaselineArch = xsimd::sse2;
#else
 #error "the chain's kernels need SSE2 (x86-64) or NEON (arm64)"
#endif

extern const ChainKernels chainKernelsBaseline;
const ChainKernels chainKernelsBaseline {
    &chain_kernels_baseline::ChainKernel<BaselineArch, BaselineArch>::run,
    BaselineArch::name(),
};
