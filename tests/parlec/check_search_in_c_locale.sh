#!/usr/bin/env bash
# The device search through the system's hidapi and its string conversion, in
# the C locale, on a hidraw device that umockdev makes up: a sysfs tree with
# the USB device's strings where the kernel puts them, and a /dev/hidraw0 that
# answers hidapi's check that it is a hidraw node. A string the device reports
# is read as reported, characters beyond ASCII and all: one that differs from
# the expected one is a mismatch (2), not an unreadable string (5).
# Usage: check_search_in_c_locale.sh SEARCH_PROGRAM NODE_NUMBERS_LIBRARY
set -euo pipefail
program=$1
node_numbers=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v umockdev-run > /dev/null || fail "umockdev-run is missing (scripts/bootstrap.sh installs umockdev)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# hidapi's open asks for the report descriptor's size: 20 bytes.
printf '@DEV /dev/hidraw0 (ioctl)\nHIDIOCGRDESCSIZE 0 14000000\n' > "$scratch/hidraw0.ioctl"

# A KP-30 with the given manufacturer and product strings; "-" leaves one out.
device() {
  local manufacturer=$1 product=$2
  cat <<DEVICE
P: /devices/pci0000:00/usb1/1-1/1-1:1.0/0003:8888:0102.0001/hidraw/hidraw0
N: hidraw0
E: DEVNAME=/dev/hidraw0
E: MAJOR=246
E: MINOR=0
E: SUBSYSTEM=hidraw
A: dev=246:0

P: /devices/pci0000:00/usb1/1-1/1-1:1.0/0003:8888:0102.0001
E: DRIVER=hid-generic
E: HID_ID=0003:00008888:00000102
E: HID_NAME=USB-DMX512 Interface
E: HID_PHYS=usb-0000:00:14.0-1/input0
E: HID_UNIQ=
E: SUBSYSTEM=hid

P: /devices/pci0000:00/usb1/1-1/1-1:1.0
E: DEVTYPE=usb_interface
E: SUBSYSTEM=usb
A: bInterfaceNumber=00

P: /devices/pci0000:00/usb1/1-1
E: DEVTYPE=usb_device
E: SUBSYSTEM=usb
A: idVendor=8888
A: idProduct=0102
A: bcdDevice=0100
A: busnum=1
A: devnum=2
DEVICE
  [[ $manufacturer == - ]] || echo "A: manufacturer=$manufacturer"
  [[ $product == - ]] || echo "A: product=$product"
  cat <<DEVICE

P: /devices/pci0000:00/usb1
E: DEVTYPE=usb_device
E: SUBSYSTEM=usb
A: idVendor=1d6b
A: idProduct=0002
DEVICE
}

# name | manufacturer | product | ParlecOpen | interfaces listed
cases=(
  "the interface's own strings|Vantrel|USB-DMX512 Interface|0|1"
  "a manufacturer beyond ASCII|Vantrél|USB-DMX512 Interface|2|0"
  "a product beyond Latin-1|Vantrel|USB-DMX512 Interface ①|2|0"
  "no manufacturer string|-|USB-DMX512 Interface|5|0"
)
failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name manufacturer product opened listed <<<"$entry"
  device "$manufacturer" "$product" > "$scratch/device.umockdev"
  got=$(env -u LC_ALL -u LC_CTYPE -u LANG LANG=C HIDRAW_NODE_NUMBER=246:0 \
    LD_PRELOAD="$node_numbers${LD_PRELOAD:+:$LD_PRELOAD}" \
    umockdev-run -d "$scratch/device.umockdev" -i /dev/hidraw0="$scratch/hidraw0.ioctl" \
    -- "$program" 2>&1) || true
  want=$'ParlecOpen '"$opened"$'\nParlecListInterfaces '"$listed"
  if [[ $got == "$want" ]]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: got"$'\n'"$got"$'\n'"wanted"$'\n'"$want" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || fail "$failures of ${#cases[@]} cases"
echo "the search in the C locale reads every string the device reports"
