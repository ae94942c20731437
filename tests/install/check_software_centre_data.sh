#!/usr/bin/env bash
# The software centre's data passes appstreamcli's validation offline with no
# error and no warning, and the desktop entries pass desktop-file-validate.
# Usage: check_software_centre_data.sh METAINFO DESKTOP_ENTRY...
set -euo pipefail
metainfo=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli refuses $metainfo"
for entry in "$@"; do
  report=$(desktop-file-validate "$entry" 2>&1) || fail "$entry: $report"
  [[ -z "$report" ]] || fail "$entry: $report"
done
echo "software centre data ok"
