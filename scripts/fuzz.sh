#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for SECONDS (default 60),
# starting from its seed corpus under fuzz/corpus/. New inputs go to a scratch
# folder; a crash is kept under build-fuzz/artifacts/ and fails the run.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(chase_file device_strings firmware_image)
fi

cmake --preset fuzz > /dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  scratch=$(mktemp -d)
  echo "fuzzing $target for ${seconds}s"
  build-fuzz/fuzz/"fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$scratch" "fuzz/corpus/$target"
  rm -rf "$scratch"
done
