# Cross build for arm64 Linux with Debian's cross toolchain (g++-aarch64-linux-gnu), no arm64
# library packages: only what links no SDL builds (tidelark-replay). Programs run under
# qemu-user (qemu-aarch64) with the toolchain's own C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(TIDELARK_CROSS_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${TIDELARK_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(TIDELARK_QEMU_AARCH64 qemu-aarch64)
if(TIDELARK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TIDELARK_QEMU_AARCH64} -L ${TIDELARK_CROSS_SYSROOT})
endif()
