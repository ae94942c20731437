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
# ostrum never asks for the 8-channel reply; it binds the other eleven,
# ParlecOpenPath, with which it takes an interface by its path (--device, the
# window menu, an interface plugged in again), and the per-handle transfers the
# firmware upgrade drives its interface with.
never_imported="ParlecReceiveGet8ChannelValue"
also_imported="ParlecOpenPath ParlecDefaultInterface ParlecInterfaceSetMode ParlecInterfaceStandBy
ParlecInterfaceTransmitSetPageValue ParlecInterfaceTransmitStart"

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

imported=$(nm -D --undefined-only "$program" | awk '{print $NF}' | grep '^Parlec' | sort)
eleven=$(grep -vx "$never_imported" <<<"$original")
wanted=$(as_list "$eleven $also_imported")
[[ "$imported" == "$wanted" ]] || fail "ostrum imports:"$'\n'"$imported"$'\n'"instead of:"$'\n'"$wanted"
defined_in_program=$(nm --defined-only "$program" 2>/dev/null | awk '{print $NF}' | grep '^Parlec' || true)
[[ -z "$defined_in_program" ]] || fail "ostrum carries its own copy of: $defined_in_program"

echo "libparlec.so exports the twelve functions and the per-handle ones; ostrum imports eleven and $(as_list "$also_imported" | tr '\n' ' ')by name, never $never_imported"
