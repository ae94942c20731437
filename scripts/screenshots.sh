#!/usr/bin/env bash
# Remakes the README's screenshots under docs/screenshots/ from the real
# widgets, on Qt's offscreen platform (no display needed), and two of them as
# Windows draws them, under Wine. Fails, naming the control, when a window
# clips one of its texts.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset default > /dev/null
cmake --build --preset default --target make_screenshots
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/docs/make_screenshots docs/screenshots

# The Windows look of the main menu and the console, for the README: the same
# tool cross-built with Qt for Windows and run under Wine on Qt's windows
# platform (Wine's null display driver stands in for a screen), into
# docs/screenshots/windows/. OSTRUM_WINDOWS_SCREENSHOTS=0 leaves it out.
if [[ ${OSTRUM_WINDOWS_SCREENSHOTS:-1} != 0 ]]; then
  ./scripts/build-qt-windows.sh
  ./scripts/build-windows.sh -DOSTRUM_BUILD_SCREENSHOT_TOOL=ON > /dev/null
  shots=$(mktemp -d)
  trap 'rm -rf "$shots"' EXIT
  tests/windows/run_under_wine.sh build/windows/bin/make_screenshots.exe -platform windows \
    "Z:${shots//\//\\}" > /dev/null
  mkdir -p docs/screenshots/windows
  for shot in main_menu dmx_console; do
    cp "$shots/$shot.png" "docs/screenshots/windows/$shot.png"
    echo "docs/screenshots/windows/$shot.png"
  done
fi
