# The signal chain's kernels with what they need to compile: one source list and one set of
# per-file options for every build that holds them (the plug-in's library here, and the GUI-free
# arm64 test build in tests/aarch64/).

# xsimd is header-only; only the kernel files and two of the chart's drawing files (editor/controls/)
# include it. (Its CMake package is not used: Debian's asks to link xtl, which they do not need.)
find_path(QUORVANE_XSIMD_INCLUDE_DIR xsimd/xsimd.hpp REQUIRED)

# The block processing around the kernels: free of the framework's processor and GUI modules
# (juce_core and juce_audio_basics only), so that the arm64 test build drives it without the plug-in.
set(QUORVANE_CHAIN_PROCESSOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChainProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompressorEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputSanitizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterSpecs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumFifo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StereoCrossover.cpp)

set(QUORVANE_CHAIN_KERNEL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChainKernels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainKernelsBaseline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainKernelsAvx2.cpp)

# ChainKernelsAvx2.cpp is compiled for every architecture and holds code only for x86-64, where
# ChainKernels::forThisProcessor() picks it at run time. Its instruction-set options must reach
# the x86-64 compile alone: Apple's clang compiles a universal binary's slices in one call and takes
# them per slice with -Xarch_x86_64 (ignored for arm64); other x86-64 compilers take them as they are.
# (A source file's options are not de-duplicated, so the repeated -Xarch_x86_64 stays.)
if(APPLE)
    set(QUORVANE_AVX2_OPTIONS -Xarch_x86_64 -mavx2 -Xarch_x86_64 -mfma)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(QUORVANE_AVX2_OPTIONS -mavx2 -mfma)
else()
    set(QUORVANE_AVX2_OPTIONS)
endif()

function(quorvane_add_chain_kernels target)
    target_sources(${target} PRIVATE ${QUORVANE_CHAIN_KERNEL_SOURCES})
    set_property(SOURCE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ChainKernelsAvx2.cpp TARGET_DIRECTORY ${target}
                 APPEND PROPERTY COMPILE_OPTIONS ${QUORVANE_AVX2_OPTIONS})
    # The kernels are compiled once per instruction set; without contraction into fused multiply-adds
    # (which each set would place differently) a sample's result does not depend on its place in a run.
    set_property(SOURCE ${QUORVANE_CHAIN_KERNEL_SOURCES} TARGET_DIRECTORY ${target}
                 APPEND PROPERTY COMPILE_OPTIONS "-ffp-contract=off")
    set_property(SOURCE ${QUORVANE_CHAIN_KERNEL_SOURCES} TARGET_DIRECTORY ${target}
                 APPEND PROPERTY INCLUDE_DIRECTORIES "${QUORVANE_XSIMD_INCLUDE_DIR}")
endfunction()
