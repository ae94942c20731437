#!/usr/bin/env bash
# Cross-builds the Windows targets with Debian's mingw-w64 into build/windows/
# (cmake/mingw-w64-x86_64.cmake): parlec.dll with its import library, the tools
# that run there, and their tests, which `ctest --test-dir build/windows` runs
# under Wine; with Qt for Windows built (scripts/build-qt-windows.sh), the
# desktop programs and the widget tests as well. Extra arguments go to CMake's
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"
qt_args=()
if ./scripts/build-qt-windows.sh --check; then
  # Qt's own toolchain file finds Qt in its cache folder, then takes ours.
  qt_args=(-DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain")
  toolchain="$(./scripts/build-qt-windows.sh --prefix)/lib/cmake/Qt6/qt.toolchain.cmake"
fi
# A build folder configured with another toolchain (before Qt was built, or
# with another Qt) starts again: CMake keeps the first one it was given.
cache=build/windows/CMakeCache.txt
if [[ -f $cache ]] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$cache"; then
  rm -rf build/windows/CMakeCache.txt build/windows/CMakeFiles
fi
cmake -S . -B build/windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${qt_args[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTRUM_BUILD_BENCHMARKS=OFF -DOSTRUM_BUILD_SCREENSHOT_TOOL=OFF \
  "$@"
cmake --build build/windows -j "${OSTRUM_BUILD_JOBS:-2}"
