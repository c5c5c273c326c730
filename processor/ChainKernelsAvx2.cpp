// The chain's kernels for AVX2 with FMA, eight samples per instruction. Only this file is built
// with -mavx2 -mfma; ChainKernels::forThisProcessor() calls into it only on a processor (and an
// operating system) that supports both.
#define QUORVANE_KERNEL_NAMESPACE chain_kernels_avx2
#include "ChainKernelsImpl.h"

#if ! (defined(__AVX2__) && defined(__FMA__))
 #error "build this file with -mavx2 -mfma"
#endif

extern const ChainKernels chainKernelsAvx2;
const ChainKernels chainKernelsAvx2 {
    &chain_kernels_avx2::ChainKernel<xsimd::fma3<xsimd::avx2>, xsimd::sse4_2>::run,
    xsimd::fma3<xsimd::avx2>::name(),
};
