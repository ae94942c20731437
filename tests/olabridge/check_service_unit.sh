#!/usr/bin/env bash
# The bridge's systemd unit as built: systemd-analyze verify takes it without
# a word; it runs as its own user in the interface's group, after olad,
# restarted on failure; and its instance name and the options file become the
# bridge's options word by word, the instance "default" adding none.
# Usage: check_service_unit.sh path/to/ostrum-ola-bridge@.service
set -euo pipefail
unit=$(realpath "$1")
[[ -f $unit ]] || { echo "FAIL: no unit at $1" >&2; exit 1; }
here=$(dirname "$0")
# shellcheck source=tests/olabridge/service_unit.sh
. "$here/service_unit.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v systemd-analyze > /dev/null || fail "no systemd-analyze (package systemd)"
# The manual page is checked where the package installs it.
systemd-analyze verify --man=no "$unit" > "$scratch/verify" 2>&1 || true
[[ ! -s $scratch/verify ]] || { cat "$scratch/verify" >&2; fail "systemd-analyze verify"; }

[[ $(unit_value "$unit" User) == ostrum-ola-bridge ]] || fail "not its own user"
[[ " $(unit_value "$unit" SupplementaryGroups) " == *" plugdev "* ]] || fail "not in plugdev"
[[ " $(unit_value "$unit" After) " == *" olad.service "* ]] || fail "not ordered after olad"
[[ $(unit_value "$unit" Restart) == on-failure ]] || fail "not restarted on failure"
[[ $(unit_value "$unit" EnvironmentFile) == -/etc/default/ostrum-ola-bridge ]] ||
  fail "no options file"

# A stand-in for the bridge prints the arguments it was given.
printf '#!/bin/sh\nprintf "%%s\\n" "$@"\n' > "$scratch/bridge"
chmod +x "$scratch/bridge"
printf 'OSTRUM_OLA_BRIDGE_OPTIONS="--olad-port 9011 --input 2"\n' > "$scratch/options"
touch "$scratch/--output"  # a file-name match must not replace a word
while IFS='|' read -r instance options expected; do
  got=$(cd "$scratch" && run_as_unit "$unit" "$instance" "$scratch/$options" "$scratch/bridge" |
    paste -sd' ')
  [[ $got == "$expected" ]] || fail "instance '$instance', $options: got '$got', not '$expected'"
done << 'CASES'
default|options|--olad-port 9011 --input 2
--output 1|options|--olad-port 9011 --input 2 --output 1
--output 1 --device /dev/hidraw3|none|--output 1 --device /dev/hidraw3
--outp*|none|--outp*
CASES
echo "the bridge's unit: ok"
