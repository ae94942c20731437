#!/usr/bin/env bash
# Installs what is missing, builds, and starts ostrum on the interface when one
# is plugged in, or ostrum-virtual on the virtual interface otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default --target ostrum ostrum-virtual

# hidraw nodes of vendor 0x8888, product 0x0102 or 0x0101 (uevent HID_ID is
# bus:vendor:product in hex).
interface_present() {
  local uevent
  for uevent in /sys/class/hidraw/hidraw*/device/uevent; do
    [[ -r "$uevent" ]] || continue
    if grep -qiE '^HID_ID=[0-9a-f]{4}:00008888:0000010[12]$' "$uevent"; then
      return 0
    fi
  done
  return 1
}

if interface_present; then
  exec build/app/ostrum "$@"
fi
echo "No USB-to-DMX interface found: starting ostrum-virtual." >&2
exec build/app/ostrum-virtual "$@"
