#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests, then runs
# them again under AddressSanitizer with UndefinedBehaviorSanitizer and under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default
ctest --preset default

cmake --preset asan
cmake --build --preset asan
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --preset asan

# The console tick runs on a thread of its own.
cmake --preset tsan
cmake --build --preset tsan
# Address-space randomisation off: gcc 12's ThreadSanitizer cannot map its
# shadow memory on kernels that randomise more bits than it expects.
# ignore_noninstrumented_modules: Qt is not built with ThreadSanitizer, and its
# own worker threads (the image code's thread pool, for one) hand memory over
# through futexes it cannot see, so their allocations and frees would read as
# races. Only what Qt's code does itself is left out; every access made by
# this project's code is still checked.
TSAN_OPTIONS="halt_on_error=1 ignore_noninstrumented_modules=1" \
  setarch "$(uname -m)" -R ctest --preset tsan
