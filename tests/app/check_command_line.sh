#!/usr/bin/env bash
# --help and --version of every program as a script sees them, on a machine
# without a display: the project's version, usage on standard output, status
# 0; a wrong command line refused with status 2.
# Usage: check_command_line.sh VERSION PROGRAM...
set -euo pipefail
version=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
status() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" > "$scratch/out" 2> "$scratch/err" && echo 0 || echo $?; }

for program in "$@"; do
  name=$(basename "$program")
  [[ $(status "$program" --version) == 0 ]] || fail "$name --version"
  [[ $(cat "$scratch/out") == "$name $version" ]] || fail "$name --version says '$(cat "$scratch/out")'"
  [[ $(status "$program" --help) == 0 ]] || fail "$name --help"
  grep -q "Usage: ${name%-virtual}" "$scratch/out" || fail "$name --help prints no usage"
  grep -q -- "--version" "$scratch/out" || fail "$name --help does not list --version"
  [[ $(status "$program" --no-such-option) == 2 ]] || fail "$name takes an unknown option"
  [[ -s "$scratch/err" ]] || fail "$name refuses an unknown option without a word"
done
# The interface is chosen by its path in both programs; only the virtual one
# plugs in several virtual interfaces, and refuses a count it cannot.
for program in "$@"; do
  case $(basename "$program") in
    ostrum) grep -q -- "--device" <(env -u DISPLAY "$program" --help) || fail "ostrum --help does not list --device" ;;
    ostrum-virtual)
      grep -q -- "--virtual-interfaces" <(env -u DISPLAY "$program" --help) || fail "ostrum-virtual --help does not list --virtual-interfaces"
      [[ $(status "$program" --virtual-interfaces 0) == 2 ]] || fail "ostrum-virtual takes 0 virtual interfaces" ;;
  esac
done
# Without a display the GUI programs say so in one line and end with status 1,
# not with Qt's abort; a display named but not there ends the same way.
no_display="no display to show the program on: start it from the desktop, or set DISPLAY or WAYLAND_DISPLAY"
for program in "$@"; do
  name=$(basename "$program")
  case $name in
    ostrum|ostrum-virtual)
      [[ $(status "$program") == 1 ]] || fail "$name without a display ended with $(status "$program")"
      [[ $(cat "$scratch/err") == "$name: $no_display" ]] || fail "$name without a display says '$(cat "$scratch/err")'"
      [[ $(status "$program" "$scratch/show.mqk") == 1 ]] || fail "$name FILE without a display"
      code=0
      env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:98765 XDG_RUNTIME_DIR="$scratch" \
        "$program" > "$scratch/out" 2> "$scratch/err" || code=$?
      [[ $code == 1 ]] || fail "$name on a display that is not there ended with $code"
      [[ $(grep -v 'running on the virtual' "$scratch/err") == "$name: $no_display" ]] ||
        fail "$name on a display that is not there says '$(cat "$scratch/err")'"
      grep -q 'Usage: .*\[FILE\]' <(env -u DISPLAY "$program" --help) || fail "$name --help names no FILE"
      [[ $(status "$program" one.mqk two.mqk) == 2 ]] || fail "$name takes two chase files"
      grep -q "unexpected argument 'two.mqk'" "$scratch/err" || fail "$name names no second file" ;;
  esac
done
echo "command lines ok"
