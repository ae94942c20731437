#!/usr/bin/env bash
# Cross-builds the Windows targets with Debian's mingw-w64 into build/windows/
# (cmake/mingw-w64-x86_64.cmake): parlec.dll with its import library, the tools
# that run there, and their tests, which `ctest --test-dir build/windows` runs
# under Wine. Extra arguments go to CMake's configure step (e.g.
# -DCMAKE_PREFIX_PATH=<a Qt built for Windows>).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake -S . -B build/windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTRUM_BUILD_BENCHMARKS=OFF -DOSTRUM_BUILD_SCREENSHOT_TOOL=OFF \
  "$@"
cmake --build build/windows -j "${OSTRUM_BUILD_JOBS:-2}"
