#!/usr/bin/env bash
# ostrum-upgrade.exe under Wine on the fake interface, against the Linux
# flasher on the virtual interface (recorded_flasher_run of the Linux build):
# the same firmware file sends the same reports in the same order, puts the
# same frames on the line, at the same pace, and --virtual (handed over to
# ostrum-upgrade-virtual.exe) as many frames; a bad file is refused with its
# message; Ctrl-C stops the run at a frame boundary and stand-by comes last.
# The files lie in a folder whose name has a space and letters beyond ASCII.
# Usage: check_flasher_under_wine.sh run_under_wine.sh ostrum-upgrade.exe linux-recorder
# Skipped (77) when the Linux build's recorder is not there.
set -euo pipefail
emulator=$1 upgrade=$2 linux_recorder=$3
here=$(dirname "$0")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
windows_path() { echo "Z:${1//\//\\}"; }

files="$scratch/Firmwäre files"
mkdir "$files"
"$here/firmware_file.sh" 600 100 > "$files/two-blocks.mqv"
file_for_windows=$(windows_path "$files/two-blocks.mqv")

# --version names the program without ".exe".
version=$("$emulator" "$upgrade" --version | tr -d '\r')
[[ $version == "ostrum-upgrade 1.0.0" ]] || fail "--version says: $version"

# A bad file: refused with its message and exit status 1, nothing sent.
printf 'not firmware' > "$files/bad.mqv"
status=0
OSTRUM_FAKE_HID_PLUG=0102 OSTRUM_FAKE_HID_RECORD=$(windows_path "$scratch/bad.rec") \
  "$emulator" "$upgrade" "$(windows_path "$files/bad.mqv")" > "$scratch/out" 2> "$scratch/err" ||
  status=$?
[[ $status == 1 ]] || fail "a bad file ended with status $status"
grep -q '^ostrum-upgrade: Upgrade file format error! ' "$scratch/err" || fail "no format error: $(cat "$scratch/err")"
! grep -q ' 01ba' "$scratch/bad.rec" 2> /dev/null || fail "a bad file's run started frames"

# Ctrl-C (Wine hands SIGINT to the program as Ctrl-C's console event) while
# the file goes out: the run stops at a frame boundary, with stand-by last.
"$here/firmware_file.sh" 3000 3000 3000 > "$scratch/large.mqv"
OSTRUM_FAKE_HID_PLUG=0102 OSTRUM_FAKE_HID_RECORD=$(windows_path "$scratch/stopped.rec") \
  "$emulator" "$upgrade" "$(windows_path "$scratch/large.mqv")" > "$scratch/out" 2> "$scratch/err" &
pid=$!
for ((tries = 0; tries < 600; ++tries)); do
  grep -q 'block 2/3' "$scratch/out" 2> /dev/null && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1  # polls for the progress line, asserting no time
done
grep -q 'block 2/3' "$scratch/out" || { kill "$pid" 2> /dev/null; fail "the transfer never got under way"; }
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[[ $status == 130 ]] || fail "Ctrl-C ended with status $status"
grep -q 'stopped at a frame boundary before the upgrade finished; the interface is in stand-by' \
  "$scratch/err" || fail "no word of the stop: $(cat "$scratch/err")"
# Stand-by last; before it, each frame image written whole (four pages).
last=$(awk '$1 == "report" {print $4}' "$scratch/stopped.rec" | tail -1)
[[ $last == 0155000000000056 ]] || fail "the run did not end with stand-by: $last"
pages=$(awk '$1 == "report" && $4 ~ /^02/' "$scratch/stopped.rec" | wc -l)
(( pages > 0 && pages % 4 == 0 )) || fail "a frame image was left half written ($pages pages)"
frames=$(awk '$1 == "frame"' "$scratch/stopped.rec" | wc -l)
(( frames > 0 )) || fail "no frame went out before the stop"

if [[ ! -x $linux_recorder ]]; then
  echo "the Linux build's $linux_recorder is not there: build it first (scripts/test.sh does)"
  exit 77
fi

# The same run on both sides, at the fastest speed.
OSTRUM_FAKE_HID_RECORD="$scratch/linux.rec" "$linux_recorder" --speed 100 "$files/two-blocks.mqv" \
  > /dev/null || fail "the Linux flasher failed"
OSTRUM_FAKE_HID_PLUG=0102 OSTRUM_FAKE_HID_RECORD=$(windows_path "$scratch/windows.rec") \
  "$emulator" "$upgrade" --speed 100 "$file_for_windows" > "$scratch/out" 2> "$scratch/err" ||
  fail "ostrum-upgrade.exe failed: $(cat "$scratch/err")"
grep -q 'Firmware upgrade finish!' "$scratch/out" || fail "no finish: $(cat "$scratch/out")"

# Reports: bytes and statuses, in order. Frames: start code and slots, in order.
for kind in report frame; do
  diff <(awk -v k=$kind '$1 == k {print $3, $4}' "$scratch/linux.rec") \
       <(awk -v k=$kind '$1 == k {print $3, $4}' "$scratch/windows.rec") > "$scratch/diff" ||
    fail "the ${kind}s differ (Linux <, Windows >): $(head -20 "$scratch/diff")"
done
[[ $(awk '$1 == "report"' "$scratch/linux.rec" | tail -1 | awk '{print $4}') == 0155000000000056 ]] ||
  fail "the run did not end with stand-by"

# --virtual hands the whole command line over to the twin, which says how
# many frames its virtual interface put on the line; the twin's exit status
# is the command's.
"$emulator" "$upgrade" --virtual --speed 100 "$file_for_windows" > "$scratch/out" 2> "$scratch/err" ||
  fail "--virtual failed: $(cat "$scratch/err")"
linux_frames=$(awk '$1 == "frame"' "$scratch/linux.rec" | wc -l)
grep -q "^ostrum-upgrade: virtual interface: $linux_frames frames put on the line" "$scratch/err" ||
  fail "--virtual did not put the Linux flasher's $linux_frames frames on the line: $(cat "$scratch/err")"
status=0
"$emulator" "$upgrade" --virtual "$(windows_path "$files/bad.mqv")" > /dev/null 2> "$scratch/err" || status=$?
[[ $status == 1 ]] || fail "--virtual with a bad file ended with status $status"

# Pace: the median gap between frames, which a stall of a loaded machine
# does not move, within a quarter of the Linux flasher's.
median_gap() {
  awk '$1 == "frame" {if (seen) print $2 - last; last = $2; seen = 1}' "$1" | sort -n |
    awk '{gap[NR] = $1} END {print gap[int((NR + 1) / 2)]}'
}
linux_gap=$(median_gap "$scratch/linux.rec") windows_gap=$(median_gap "$scratch/windows.rec")
(( windows_gap * 4 >= linux_gap * 3 && windows_gap * 4 <= linux_gap * 5 )) ||
  fail "frames every $windows_gap us on Windows, every $linux_gap us on Linux"
echo "same reports, frames and pace (every $windows_gap us, Linux $linux_gap us)"
