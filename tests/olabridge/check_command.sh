#!/usr/bin/env bash
# ostrum-ola-bridge as a script runs it: --help and --version, one-line errors
# with exit status 2 for a wrong command line, and 1 for no interface and for
# no olad to connect to (with the hint how to start it). Runs with olad
# nowhere near: the port it is sent to has nothing listening.
# Usage: check_command.sh path/to/ostrum-ola-bridge path/to/ostrum-ola-bridge-virtual
set -euo pipefail
bridge=$1
virtual=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; cat "$scratch/err" >&2 2>/dev/null || true; exit 1; }

# status COMMAND...: runs it, keeping its output, and prints its exit status.
status() { timeout 60 "$@" > "$scratch/out" 2> "$scratch/err" && echo 0 || echo $?; }
one_line() { [[ $(wc -l < "$scratch/err") == 1 ]] || fail "$1: the error takes more than one line"; }

[[ $(status "$bridge" --help) == 0 ]] || fail "--help"
grep -q 'Usage: ostrum-ola-bridge' "$scratch/out" || fail "--help prints no usage"
grep -q -- '--output' "$scratch/out" || fail "--help does not name --output"
[[ $(status "$bridge" --version) == 0 ]] || fail "--version"
grep -qx 'ostrum-ola-bridge [0-9.]*' "$scratch/out" || fail "--version says $(cat "$scratch/out")"

# A wrong command line, whatever is plugged in.
for arguments in "" "--output" "--output one" "--output 1 --input 1" "--output 1 --bogus" \
    "--input 2 --olad-port 0"; do
  # shellcheck disable=SC2086
  [[ $(status "$virtual" $arguments) == 2 ]] || fail "'$arguments' is taken"
  one_line "'$arguments'"
  grep -q '^ostrum-ola-bridge-virtual: ' "$scratch/err" || fail "'$arguments': not said by its program"
done

# A port nothing listens on (tcpmux, long out of use).
port=1
[[ $(status "$virtual" --output 1 --olad-port "$port") == 1 ]] || fail "no olad is not an error"
one_line "no olad"
grep -q "^ostrum-ola-bridge-virtual: cannot connect to olad on port $port: .*olad -f" "$scratch/err" ||
  fail "no olad: no hint how to start it"
# --virtual hands the run over to the virtual interface's program.
[[ $(status "$bridge" --virtual --output 1 --olad-port "$port") == 1 ]] || fail "--virtual"
grep -q "^ostrum-ola-bridge-virtual: cannot connect to olad" "$scratch/err" ||
  fail "--virtual did not reach the virtual bridge"

[[ $(status "$virtual" --output 1 --device /dev/no-such-interface) == 1 ]] ||
  fail "a missing --device is taken"
one_line "a missing --device"
grep -q '^ostrum-ola-bridge-virtual: no USB-to-DMX interface at /dev/no-such-interface' "$scratch/err" ||
  fail "a missing --device is not named"

# The real program with no interface plugged in (skipped where one is).
if ! grep -qs 8888 /sys/class/hidraw/*/device/uevent; then
  [[ $(status "$bridge" --output 1 --olad-port "$port") == 1 ]] || fail "no interface is taken"
  one_line "no interface"
  grep -q '^ostrum-ola-bridge: Cound not find USB to DMX device' "$scratch/err" ||
    fail "no interface: not said"
fi
echo "ostrum-ola-bridge's command line: ok"
