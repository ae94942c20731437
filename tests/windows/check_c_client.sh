#!/usr/bin/env bash
# Runs the C client under Wine on a fake KP-30 and checks what reached the
# interface and the DMX line.
# Usage: check_c_client.sh run_under_wine.sh parlec_c_client.exe
set -euo pipefail
emulator=$1 client=$2
record=$(mktemp)
trap 'rm -f "$record"' EXIT

fail() { echo "FAIL: $*" >&2; cat "$record" >&2; exit 1; }

output=$(OSTRUM_FAKE_HID_PLUG=0102 OSTRUM_FAKE_HID_RECORD="Z:${record//\//\\}" \
  "$emulator" "$client" | tr -d '\r') || fail "the client ended with status $?"
[[ $output == "Vantrel|USB-DMX512 Interface|0102" ]] || fail "the client listed: $output"

# Every transfer in order with its status (0: the interface took it): transmit
# mode for 512 slots, channel 1 at full with a frame started, the info select and the reply read after it,
# stand-by from ParlecClose, and nothing after that.
transfers=$(awk '$1 == "report" {print $3, $4}' "$record")
expected="0 01a50000000200a8
0 01ac0000ff0000ac
0 01aaffff000000a9
0 0000000000000000
0 0155000000000056"
[[ "$transfers" == "$expected" ]] || fail "the transfers differ from:"$'\n'"$expected"
# One frame on the line, its first slot at full.
frames=$(awk '$1 == "frame" {print $3, substr($4, 1, 4)}' "$record")
[[ $frames == "00 ff00" ]] || fail "the line carried: $frames"
echo "the C client found the interface, lit channel 1 and closed it with stand-by"
