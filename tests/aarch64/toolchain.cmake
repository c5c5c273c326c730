# Debian's cross compiler for 64-bit Arm; the programs run under qemu-user with the cross C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The library path keeps the loader on the cross C library: with arm64 packages installed through
# multiarch (zlib1g-dev:arm64 brings libc6:arm64), the system's library cache would hand the cross
# loader that other build of the C library, and the two do not work together.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
