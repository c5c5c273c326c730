# The chain's tests that drive the kernels alone (ChainKernelRunner), without the processor or
# JUCE's GUI: part of SignalChainTests, and the cross-built arm64 run (tests/aarch64/).
set(QUORVANE_KERNEL_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChainKernelsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GainComputerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColourationTests.cpp)
