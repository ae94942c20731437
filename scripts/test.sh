#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default
ctest --preset default

# The same tests again under ThreadSanitizer: the console tick runs on a thread
# of its own.
cmake --preset tsan
cmake --build --preset tsan
# Address-space randomisation off: gcc 12's ThreadSanitizer cannot map its
# shadow memory on kernels that randomise more bits than it expects.
TSAN_OPTIONS="halt_on_error=1" setarch "$(uname -m)" -R ctest --preset tsan
