#!/usr/bin/env bash
# Writes a firmware file of blocks with the lengths given to standard output:
# signature, file code, then blocks of (codes, length, chunk size 512, an
# unused byte, end value, data).
set -euo pipefail
printf 'Torvan product firmware upgrade file\0\n\x0a\x0b\x0c'
for length in "$@"; do
  printf '\x01\x02'
  printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8)))\\x00\\x00"
  printf '\x00\x02\x00\x01\x02\x03\x04'
  head -c "$length" /dev/zero | tr '\0' 'Z'
done
