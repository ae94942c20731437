#!/usr/bin/env bash
# Checks what crosses the deliverables: libparlec.so defines the twelve original
# exports and the per-handle ones below them, and nothing else, links the
# system hidapi, and ostrum binds the exports it uses from it by name.
# Usage: check_linkage.sh path/to/libparlec.so path/to/ostrum
set -euo pipefail
lib=$1
program=$2

twelve="ParlecClose ParlecOpen ParlecReceiveGet8ChannelValue ParlecReceiveGetInfo
ParlecReceiveGetPageValue ParlecSetMode ParlecStandBy ParlecTransmitSetChannelValue
ParlecTransmitSetPageValue ParlecTransmitStart ParlecTransmitStartWithChannelValue
ParlecTransmitStartWithPageValue"
per_handle="ParlecDefaultInterface ParlecInterfaceClose ParlecInterfaceOpen ParlecListInterfaces
ParlecOpenPath ParlecInterfaceStandBy ParlecInterfaceSetMode
ParlecInterfaceTransmitSetChannelValue ParlecInterfaceTransmitSetPageValue
ParlecInterfaceTransmitStart ParlecInterfaceTransmitStartWithChannelValue
ParlecInterfaceTransmitStartWithPageValue ParlecInterfaceReceiveGet8ChannelValue
ParlecInterfaceReceiveGetInfo ParlecInterfaceReceiveGetPageValue"
# ostrum never asks for the 8-channel reply; it binds the other eleven.
never_imported="ParlecReceiveGet8ChannelValue"

fail() { echo "FAIL: $*" >&2; exit 1; }

as_list() { tr ' ' '\n' <<<"$1" | tr -s '\n' | sort; }
expected=$(as_list "$twelve $per_handle")
original=$(as_list "$twelve")
defined=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort)
[[ "$defined" == "$expected" ]] || fail "libparlec.so defines:"$'\n'"$defined"
non_functions=$(nm -D --defined-only "$lib" | awk '$2 != "T" {print}')
[[ -z "$non_functions" ]] || fail "libparlec.so defines non-functions: $non_functions"

readelf -d "$lib" | grep -q 'NEEDED.*libhidapi-hidraw' || fail "libparlec.so does not link hidapi-hidraw"

readelf -d "$program" | grep -q 'NEEDED.*\[libparlec\.so' || fail "ostrum does not bind libparlec.so"
readelf -d "$program" | grep -q 'NEEDED.*libhidapi' && fail "ostrum links hidapi itself"

# The eleven, and of the per-handle ones whichever the tools drive a given
# interface with (the firmware transfer does), all by name from libparlec.so.
imported=$(nm -D --undefined-only "$program" | awk '{print $NF}' | grep '^Parlec' | sort)
eleven=$(grep -vx "$never_imported" <<<"$original")
missing=$(comm -23 <(echo "$eleven") <(echo "$imported"))
[[ -z "$missing" ]] || fail "ostrum does not import:"$'\n'"$missing"
unknown=$(comm -23 <(echo "$imported") <(echo "$expected"))
[[ -z "$unknown" ]] || fail "ostrum imports what libparlec.so does not define:"$'\n'"$unknown"
grep -qx "$never_imported" <<<"$imported" && fail "ostrum imports $never_imported"
defined_in_program=$(nm --defined-only "$program" 2>/dev/null | awk '{print $NF}' | grep '^Parlec' || true)
[[ -z "$defined_in_program" ]] || fail "ostrum carries its own copy of: $defined_in_program"

echo "libparlec.so exports the twelve functions and the per-handle ones; ostrum imports eleven of the twelve and per-handle ones by name, never $never_imported"
