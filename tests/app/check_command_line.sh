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
echo "command lines ok"
