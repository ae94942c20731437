#!/usr/bin/env bash
# Installs the Windows installer silently into a Wine prefix of its own,
# starts the installed ostrum-virtual.exe to its main menu and closes it, asks
# the installed ostrum-upgrade.exe its version, uninstalls silently and checks
# that nothing is left: no installed file, no shortcut, no file association.
#   tests/install/check_windows_installer.sh SETUP.EXE QT_PREFIX
# QT_PREFIX is the Qt for Windows the programs were built with: its offscreen
# platform plugin lets the program run with no display (the installer carries
# only the windows one).
set -euo pipefail

setup=$(realpath "$1")
qt=$(realpath "$2")
version=$(sed -nE 's/^project\(ostrum VERSION ([0-9.]+).*/\1/p' \
  "$(dirname "$0")/../../CMakeLists.txt")

scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export WINEDEBUG=-all
# No Mono or Gecko to install: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

wineboot --init >/dev/null 2>&1
# Windows without a display: Wine's null graphics driver still makes the
# windows a program creates (the session's-end listener among them).
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
wineserver -w

# Where it installs by default: a folder with a space in its name.
folder='C:\Program Files\Ostrum'
unix_folder="$WINEPREFIX/drive_c/Program Files/Ostrum"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcuts=("Ostrum.lnk" "Ostrum (virtual interface).lnk")

wine "$setup" /S
wineserver -w

for file in ostrum.exe ostrum-virtual.exe ostrum-upgrade.exe parlec.dll uninstall.exe \
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
  [[ -f "$unix_folder/$file" ]] || fail "installed: $file is missing"
done
for shortcut in "${shortcuts[@]}"; do
  [[ -f "$start_menu/$shortcut" ]] || fail "installed: no Start-menu shortcut $shortcut"
done
registry_value() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -nE 's/.*REG_SZ[[:space:]]+//p'; }
[[ $(registry_value 'HKLM\Software\Classes\.mqk') == Ostrum.ChaseFile ]] ||
  fail "installed: .mqk is not Ostrum's chase file"
[[ $(registry_value 'HKLM\Software\Classes\Ostrum.ChaseFile\shell\open\command') == \
  "\"$folder\\ostrum.exe\" \"%1\"" ]] || fail "installed: chase files do not open with ostrum.exe"

# The installed program, offscreen, to its main menu and closed there. Wine
# hands no QT_ variable of the Unix environment on: the prefix's own
# environment carries them.
set_windows_variable() { wine reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null; }
set_windows_variable QT_QPA_PLATFORM offscreen
set_windows_variable QT_QPA_PLATFORM_PLUGIN_PATH "$(winepath -w "$qt/plugins/platforms")"
wineserver -w
if ! output=$(OSTRUM_CLOSE_AT_MENU=1 wine "$folder\\ostrum-virtual.exe" 2>&1); then
  fail "installed ostrum-virtual.exe did not end well: $output"
fi
grep -q 'main menu shown' <<<"$output" || fail "installed ostrum-virtual.exe showed no main menu: $output"

upgrade_version=$(wine "$folder\\ostrum-upgrade.exe" --version 2>&1 | tr -d '\r')
[[ "$upgrade_version" == "ostrum-upgrade $version" ]] ||
  fail "installed ostrum-upgrade.exe --version says: $upgrade_version"

# The uninstaller copies itself away and runs from there: wait for it.
wine "$folder\\uninstall.exe" /S
wineserver -w

if [[ -e "$unix_folder" ]]; then
  fail "uninstalled: left behind $(find "$unix_folder" | tr '\n' ' ')"
fi
for shortcut in "${shortcuts[@]}"; do
  [[ ! -e "$start_menu/$shortcut" ]] || fail "uninstalled: the shortcut $shortcut is left"
done
for key in 'HKLM\Software\Classes\.mqk' 'HKLM\Software\Classes\Ostrum.ChaseFile' \
  'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrum'; do
  if wine reg query "$key" >/dev/null 2>&1; then
    fail "uninstalled: the registry key $key is left"
  fi
done

if ((failures > 0)); then
  exit 1
fi
echo "The Windows installer installs, runs and uninstalls cleanly."
