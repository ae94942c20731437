#!/usr/bin/env bash
# Checks that parlec.dll exports the functions parlec.h declares and nothing
# else, under the name its import library gives programs.
# Usage: check_exports.sh parlec.dll parlec.h program-built-against-it.exe
set -euo pipefail
dll=$1 header=$2 program=$3
objdump=x86_64-w64-mingw32-objdump

fail() { echo "FAIL: $*" >&2; exit 1; }

declared=$(grep -o '^PARLEC_API [^(]*(' "$header" | sed 's/($//' | awk '{print $NF}' | tr -d '*' | sort)
# The export table: "[Ordinal] Name" lines after "[Ordinal/Name Pointer] Table".
# Read once: grep -q leaving a pipe early would fail the pipeline.
dll_headers=$("$objdump" -p "$dll")
program_headers=$("$objdump" -p "$program")
exported=$(echo "$dll_headers" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed 1d |
  grep -o '\] [A-Za-z_][A-Za-z0-9_]*$' | awk '{print $2}' | sort)
[[ -n "$declared" ]] || fail "no declarations found in $header"
[[ "$exported" == "$declared" ]] ||
  fail "parlec.dll exports:"$'\n'"$exported"$'\n'"parlec.h declares:"$'\n'"$declared"

grep -Eq '^Name[[:space:]].*[[:space:]]parlec\.dll$' <<<"$dll_headers" || fail "the DLL does not call itself parlec.dll"
grep -q 'DLL Name: parlec\.dll$' <<<"$program_headers" ||
  fail "a program built against the import library does not ask for parlec.dll"
for runtime in 'libstdc++' 'libgcc' 'libwinpthread'; do
  grep -q "DLL Name: $runtime" <<<"$dll_headers" && fail "parlec.dll needs $runtime beside it"
done
echo "parlec.dll exports the $(wc -l <<<"$declared") functions of parlec.h and nothing else"
