# Cross-building for Windows x86-64 with Debian's mingw-w64 (the posix thread
# model, for std::thread and std::mutex), e.g.
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs it builds run under Wine here (CTest runs the tests through
# CMAKE_CROSSCOMPILING_EMULATOR when Wine is found).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTRUM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OSTRUM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTRUM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTRUM_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw-w64 tree (and from a Qt built for
# Windows when its prefix is added to CMAKE_PREFIX_PATH), programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${OSTRUM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A library built for Windows outside the mingw tree (a Qt, say), given as
# CMAKE_PREFIX_PATH, is a root of its own: found there, not under the tree.
if(CMAKE_PREFIX_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
endif()

# Windows 10's API, for the device-interface notifications among others.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)

find_program(OSTRUM_WINE NAMES wine64 wine)
if(OSTRUM_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tests/windows/run_under_wine.sh")
endif()
