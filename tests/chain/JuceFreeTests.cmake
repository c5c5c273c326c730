# The chain's tests that need neither the processor nor JUCE: the kernels driven alone
# (ChainKernelRunner) and the real-time probe's own detectors. Part of SignalChainTests, and of the
# cross-built arm64 run (tests/aarch64/).
set(QUORVANE_JUCE_FREE_CHAIN_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChainKernelsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GainComputerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColourationTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RealtimeProbe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RealtimeProbeTests.cpp)

# The probe replaces malloc and friends for its test binary only; sanitizer runtimes bring their own.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/RealtimeProbe.cpp PROPERTIES COMPILE_OPTIONS "-fno-lto")

# The chain's tests over whole blocks: through the processor in SignalChainTests, and through
# ChainDriver (tests/helpers/) where the processor is not built, with QUORVANE_CHAIN_WITHOUT_PROCESSOR.
set(QUORVANE_CHAIN_BLOCK_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChainReferenceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NonFiniteInputTests.cpp)
set(QUORVANE_CHAIN_REFERENCE_DIR ${CMAKE_CURRENT_LIST_DIR}/reference)
