#!/usr/bin/env bash
# The installed commands as a script runs them: exit statuses and messages of
# ostrum-upgrade for help, a wrong command line, a bad file, a finished run on
# the virtual interface (through --virtual), on several (--list, --device and
# --all on --virtual=N), a run stopped by SIGTERM or
# SIGHUP, and runs whose standard output is a closed pipe or a pipe nobody
# reads: those finish the upgrade, with every frame of a full run on the line.
# Usage: check_command.sh path/to/ostrum-upgrade
set -euo pipefail
upgrade=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# status COMMAND...: runs it, keeping its output, and prints its exit status.
status() { "$@" > "$scratch/out" 2> "$scratch/err" && echo 0 || echo $?; }

# wait_for COUNT PATTERN WHAT: waits until the command started in the
# background ($pid) has written COUNT lines matching PATTERN to $scratch/out
# (emptied before it starts: the background command may not have opened it yet),
# reading each line as it is written. Fails naming WHAT, and stops the
# command, when it ends without them or they have not come within a minute.
wait_for() {
  local count=$1 pattern=$2 what=$3 seen=0 line lines deadline=$((SECONDS + 60))
  exec {lines}< <(tail -n +1 -f --pid="$pid" "$scratch/out" 2> /dev/null)
  local reader=$!
  while (( seen < count && SECONDS < deadline )) &&
    IFS= read -r -t $((deadline - SECONDS)) -u "$lines" line; do
    if [[ $line =~ $pattern ]]; then
      seen=$((seen + 1))
    fi
  done
  exec {lines}<&-
  kill "$reader" 2> /dev/null || true
  if (( seen < count )); then
    kill "$pid" 2> /dev/null || true
    fail "$what never came (the command wrote $(wc -l < "$scratch/out") lines)"
  fi
}

# A firmware file: signature, file code, then blocks of (codes, length, chunk
# size 512, an unused byte, end value, data).
firmware() {
  printf 'Torvan product firmware upgrade file\0\n\x0a\x0b\x0c'
  for length in "$@"; do
    printf '\x01\x02'
    printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8)))\\x00\\x00"
    printf '\x00\x02\x00\x01\x02\x03\x04'
    head -c "$length" /dev/zero | tr '\0' 'Z'
  done
}

[[ $(status "$upgrade" --help) == 0 ]] || fail "--help"
grep -q 'Usage: ostrum-upgrade' "$scratch/out" || fail "--help prints no usage"

[[ $(status "$upgrade" --speed 0 x.mqv) == 2 ]] || fail "a speed of 0 is taken"

printf 'not firmware' > "$scratch/bad.mqv"
[[ $(status "$upgrade" "$scratch/bad.mqv" --virtual) == 1 ]] || fail "a bad file is taken"
grep -q '^ostrum-upgrade: Upgrade file format error! ' "$scratch/err" || fail "no format error"
[[ $(wc -l < "$scratch/err") == 1 ]] || fail "the error takes more than one line"

firmware 100 > "$scratch/small.mqv"
[[ $(status "$upgrade" "$scratch/small.mqv" --virtual) == 0 ]] || fail "the small file did not go through"
grep -qx 'Firmware upgrade finish!' "$scratch/out" || fail "no finish"

firmware 60000 > "$scratch/large.mqv"
: > "$scratch/out"
"$upgrade" "$scratch/large.mqv" --virtual > "$scratch/out" 2> "$scratch/err" &
pid=$!
wait_for 1 'block 1/1' "the first progress line (the transfer under way)"
kill -TERM "$pid"
code=0
wait "$pid" || code=$?
[[ $code == 143 ]] || fail "SIGTERM ended with $code"
grep -q 'stopped at a frame boundary before the upgrade finished; the interface is in stand-by' \
  "$scratch/err" || fail "no word of the stop"

# frames FILE: what the virtual interface put on the line, from its last word.
frames() { sed -n 's/^ostrum-upgrade: virtual interface: \([0-9]*\) frames put on the line$/\1/p' "$1"; }
firmware 700 > "$scratch/medium.mqv"
[[ $(status "$upgrade" "$scratch/medium.mqv" --virtual) == 0 ]] || fail "the medium file did not go through"
full=$(frames "$scratch/err")
[[ -n $full ]] || fail "no frame count"

# Several interfaces: --list names each, --all sends each the frames of a
# single run, --device refuses a path where no interface is in one line, and
# --all with --device is a wrong command line.
[[ $(status "$upgrade" --list --virtual=3) == 0 ]] || fail "--list"
[[ $(grep -c '^/dev/virtual-hidraw[0-9]*  KP-30 ' "$scratch/out") == 3 ]] || fail "--list lists no three"
[[ $(status "$upgrade" "$scratch/medium.mqv" --all --virtual=3) == 0 ]] || fail "--all did not finish"
[[ $(grep -c ': Firmware upgrade finish!$' "$scratch/out") == 3 ]] || fail "--all finished no three"
[[ $(sed -n 's/^ostrum-upgrade: virtual interface \/dev\/virtual-hidraw[0-9]*: \([0-9]*\) frames put on the line$/\1/p' \
  "$scratch/err" | sort -u) == "$full" ]] || fail "--all put other frames on the lines than a single run"
[[ $(status "$upgrade" "$scratch/medium.mqv" --device /dev/no-interface --virtual=2) == 1 ]] ||
  fail "--device took a path where no interface is"
[[ $(cat "$scratch/err") == "ostrum-upgrade: /dev/no-interface: no USB to DMX interface is plugged in there (ostrum-upgrade --list shows those that are)" ]] ||
  fail "--device's refusal: $(cat "$scratch/err")"
[[ $(status "$upgrade" "$scratch/medium.mqv" --all --device /dev/hidraw0) == 2 ]] || fail "--all with --device"

# A reader that goes away at once: the upgrade still finishes.
set +e
"$upgrade" "$scratch/medium.mqv" --virtual 2> "$scratch/err" | head -c 10 > /dev/null
code=${PIPESTATUS[0]}
set -e
[[ $code == 0 ]] || fail "a closed pipe ended the run with $code"
[[ $(frames "$scratch/err") == "$full" ]] || fail "a closed pipe cut the transfer short"

# A pipe nobody reads, full before the run starts: nothing waits for it.
mkfifo "$scratch/unread"
exec 3<> "$scratch/unread"
head -c 65536 /dev/zero >&3
code=0
timeout 60 "$upgrade" "$scratch/medium.mqv" --virtual >&3 2> "$scratch/err" || code=$?
exec 3>&-
[[ $code != 124 ]] || fail "a run writing to a pipe nobody reads did not end within a minute"
[[ $code == 0 ]] || fail "a pipe nobody reads ended the run with $code"
[[ $(frames "$scratch/err") == "$full" ]] || fail "a pipe nobody reads cut the transfer short"

# SIGTERM during --all: every interface stops at a frame boundary in stand-by.
: > "$scratch/out"
"$upgrade" "$scratch/large.mqv" --all --virtual=3 > "$scratch/out" 2> "$scratch/err" &
pid=$!
wait_for 3 'block 1/1' "--all: a first progress line from each of the three interfaces"
kill -TERM "$pid"
code=0
wait "$pid" || code=$?
[[ $code == 143 ]] || fail "SIGTERM ended --all with $code"
[[ $(grep -c ': stopped at a frame boundary before the upgrade finished; the interface is in stand-by$' \
  "$scratch/err") == 3 ]] || fail "--all: no word of the stop for each interface"

# The terminal closed: stopped as for SIGTERM, with the interface in stand-by.
: > "$scratch/out"
"$upgrade" "$scratch/large.mqv" --virtual > "$scratch/out" 2> "$scratch/err" &
pid=$!
wait_for 1 'block 1/1' "the first progress line before SIGHUP (the transfer under way)"
kill -HUP "$pid"
code=0
wait "$pid" || code=$?
[[ $code == 129 ]] || fail "SIGHUP ended with $code"
grep -q 'stopped at a frame boundary before the upgrade finished; the interface is in stand-by' \
  "$scratch/err" || fail "SIGHUP killed the run without stand-by"

echo "ostrum-upgrade: help, usage, bad file, finished and stopped runs, several interfaces, closed and unread pipes as expected"
