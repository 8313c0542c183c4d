# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers, the
# "posix" thread model (std::thread, std::mutex and std::condition_variable
# need it). Programs built here run under wine through tools/wine-run, which
# is what lets gtest_discover_tests and ctest run them.
#
#   cmake -S . -B build/windows/build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Libraries built for Windows outside /usr/x86_64-w64-mingw32 (the static
# libsodium of tools/build-windows) are found by passing their prefix as
# -DCMAKE_FIND_ROOT_PATH=...; it is kept and this tree added to it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Headers, libraries and CMake packages come from the MinGW-w64 tree and the
# given prefixes; programs (pkg-config, say) are the build machine's own.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(_maze_tools "${CMAKE_CURRENT_LIST_DIR}/../tools" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_maze_tools}/wine-run)
