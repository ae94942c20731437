#!/usr/bin/env bash
# Checks what crosses the deliverables: libparlec.so defines the twelve
# default-handle exports (kept for programs outside this project) and the
# per-handle ones below them, and nothing else, links the system hidapi, and
# ostrum binds the per-handle exports it drives its interface with by name,
# and none of the default-handle ones.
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
# ostrum lists the interfaces, opens the one it drives on a handle of its own
# (at start-up, --device, the window menu, an interface plugged in again) and
# sends every transfer on it; it never asks for the 8-channel reply.
imported_by_ostrum="ParlecInterfaceClose ParlecInterfaceOpen ParlecInterfaceReceiveGetInfo
ParlecInterfaceReceiveGetPageValue ParlecInterfaceSetMode ParlecInterfaceStandBy
ParlecInterfaceTransmitSetChannelValue ParlecInterfaceTransmitSetPageValue
ParlecInterfaceTransmitStart ParlecInterfaceTransmitStartWithChannelValue
ParlecInterfaceTransmitStartWithPageValue ParlecListInterfaces"

fail() { echo "FAIL: $*" >&2; exit 1; }

as_list() { tr ' ' '\n' <<<"$1" | tr -s '\n' | sort; }
expected=$(as_list "$twelve $per_handle")
defined=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort)
[[ "$defined" == "$expected" ]] || fail "libparlec.so defines:"$'\n'"$defined"
non_functions=$(nm -D --defined-only "$lib" | awk '$2 != "T" {print}')
[[ -z "$non_functions" ]] || fail "libparlec.so defines non-functions: $non_functions"

readelf -d "$lib" | grep -q 'NEEDED.*libhidapi-hidraw' || fail "libparlec.so does not link hidapi-hidraw"

readelf -d "$program" | grep -q 'NEEDED.*\[libparlec\.so' || fail "ostrum does not bind libparlec.so"
readelf -d "$program" | grep -q 'NEEDED.*libhidapi' && fail "ostrum links hidapi itself"

imported=$(nm -D --undefined-only "$program" | awk '{print $NF}' | grep '^Parlec' | sort)
wanted=$(as_list "$imported_by_ostrum")
[[ "$imported" == "$wanted" ]] || fail "ostrum imports:"$'\n'"$imported"$'\n'"instead of:"$'\n'"$wanted"
defined_in_program=$(nm --defined-only "$program" 2>/dev/null | awk '{print $NF}' | grep '^Parlec' || true)
[[ -z "$defined_in_program" ]] || fail "ostrum carries its own copy of: $defined_in_program"

echo "libparlec.so exports the twelve default-handle functions and the per-handle ones; ostrum imports $(as_list "$imported_by_ostrum" | tr '\n' ' ')by name"
