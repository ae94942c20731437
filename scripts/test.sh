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
TSAN_OPTIONS="halt_on_error=1" ctest --preset tsan
