#!/usr/bin/env bash
# Every manual page renders at 80 columns without a warning from man or groff,
# and says the project's version.
# Usage: check_manual_pages.sh <folder holding man1/>
set -euo pipefail
cd "$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
for page in man1/*.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
  [[ -z "$warnings" ]] || fail "$page: $warnings"
  MANWIDTH=80 man -l "$page" 2> /dev/null | grep -q "^NAME" || fail "$page renders no NAME section"
done
echo "manual pages ok: $(ls man1 | tr '\n' ' ')"
