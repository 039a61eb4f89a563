# The second compiler: cross-build for Windows x64 with Debian's clang and lld, against the same
# MinGW-w64 headers, libraries and posix-thread libstdc++ as cmake/mingw-w64-x86_64.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET   ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)

# The sysroot is MinGW's own folder: with /usr as its base clang would search /usr/include after
# MinGW's headers, and the build machine's headers would serve what MinGW lacks.
set(CMAKE_SYSROOT /usr/${TOOLCHAIN_PREFIX})

# Clang reads Debian's GCC folder name "12-posix" as no version, so it finds neither libstdc++
# nor libgcc by itself: they are named here, from the posix-thread GCC.
file(GLOB NOLT_MINGW_GCC_DIRS LIST_DIRECTORIES true /usr/lib/gcc/${TOOLCHAIN_PREFIX}/*-posix)
if(NOT NOLT_MINGW_GCC_DIRS)
    message(FATAL_ERROR "No /usr/lib/gcc/${TOOLCHAIN_PREFIX}/*-posix: install the Debian package g++-mingw-w64-x86-64-posix.")
endif()
list(SORT NOLT_MINGW_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET NOLT_MINGW_GCC_DIRS 0 NOLT_MINGW_GCC_DIR)
set(NOLT_LIBSTDCXX_INCLUDE ${NOLT_MINGW_GCC_DIR}/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem ${NOLT_LIBSTDCXX_INCLUDE} -stdlib++-isystem ${NOLT_LIBSTDCXX_INCLUDE}/${TOOLCHAIN_PREFIX} -stdlib++-isystem ${NOLT_LIBSTDCXX_INCLUDE}/backward")

# -pthread puts the thread library inside the driver's group of MinGW libraries, after
# libstdc++, as GCC's posix build does; clang names no thread library of its own.
set(NOLT_CLANG_LINK_FLAGS "-fuse-ld=lld -pthread -L${NOLT_MINGW_GCC_DIR}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${NOLT_CLANG_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${NOLT_CLANG_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${NOLT_CLANG_LINK_FLAGS}")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Programs built with it run under Wine on the build machine, as the GCC build's do.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
