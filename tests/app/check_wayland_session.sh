#!/usr/bin/env bash
# The program on a Wayland session with no X server: Debian's weston on its
# headless backend, a runtime folder of its own, no DISPLAY, Qt's Wayland
# platform. The program must start to its main menu and end in order.
# Usage: check_wayland_session.sh PROGRAM
set -euo pipefail
program=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
  [[ -n $weston_pid ]] && kill "$weston_pid" 2> /dev/null && wait "$weston_pid" 2> /dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -f $runtime/weston.log ]] && tail -n 20 "$runtime/weston.log" >&2; exit 1; }

socket=wayland-ostrum-test
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" \
  weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  > "$runtime/weston.log" 2>&1 &
weston_pid=$!
# Bounded: weston makes its socket within a second or two, or never.
for _ in $(seq 100); do
  [[ -S $runtime/$socket ]] && break
  kill -0 "$weston_pid" 2> /dev/null || fail "weston ended before it made its socket"
  sleep 0.1
done
[[ -S $runtime/$socket ]] || fail "weston made no socket in 10 s"

# Under AddressSanitizer the leak check is left to the offscreen tests: Qt's
# Wayland client and the plugins it unloads at exit keep what they allocated.
if [[ -n ${ASAN_OPTIONS+set} ]]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
# With the platform named, and as a Wayland desktop starts it: no platform
# named, the session's type and socket in the environment.
for platform in wayland ""; do
  code=0
  env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
    XDG_SESSION_TYPE=wayland ${platform:+QT_QPA_PLATFORM=$platform} OSTRUM_CLOSE_AT_MENU=1 \
    timeout 60 "$program" > "$runtime/out" 2> "$runtime/err" || code=$?
  what="$(basename "$program") on Wayland (QT_QPA_PLATFORM=${platform:-unset})"
  [[ $code == 0 ]] || { cat "$runtime/err" >&2; fail "$what ended with $code"; }
  grep -q 'main menu shown' "$runtime/err" || { cat "$runtime/err" >&2; fail "no main menu: $what"; }
done
echo "wayland session ok"
