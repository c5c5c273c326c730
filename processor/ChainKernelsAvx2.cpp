// The chain's kernels for AVX2 with FMA, eight samples per instruction. Compiled for every
// architecture, with code only for x86-64; only this file gets -mavx2 -mfma (for the x86-64 slice
// alone in a universal build: ChainKernels.cmake), and ChainKernels::forThisProcessor() calls into
// it only on a processor (and an operating system) that supports both.
#include "ChainKernels.h"

#if defined(QUORVANE_KERNELS_AVX2)

#if ! (defined(__AVX2__) && defined(__FMA__))
 #error "build this file with -mavx2 -mfma for x86-64"
#endif

#define QUORVANE_KERNEL_NAMESPACE chain_kernels_avx2
#include "ChainKernelsImpl.h"

extern const ChainKernels chainKernelsAvx2;
const ChainKernels chainKernelsAvx2 {
    &chain_kernels_avx2::ChainKernel<xsimd::fma3<xsimd::avx2>, xsimd::sse4_2>::run,
    xsimd::fma3<xsimd::avx2>::name(),
};

#endif
