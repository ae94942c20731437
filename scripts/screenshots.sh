#!/usr/bin/env bash
# Remakes the README's screenshots under docs/screenshots/ from the real
# widgets, on Qt's offscreen platform (no display needed). Fails, naming the
# control, when a window clips one of its texts.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset default > /dev/null
cmake --build --preset default --target make_screenshots
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/docs/make_screenshots docs/screenshots
