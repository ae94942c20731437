#!/usr/bin/env bash
# Starts the installed bridge as its systemd unit starts it (the unit's user,
# group and supplementary group, the installed options file, the unit's own
# command line for an instance) on the virtual interface, against an olad of
# this check's own in a network namespace of its own, sends it a universe with
# OLA's ola_set_dmx, and stops it with SIGTERM as systemd does. Needs root.
#   run_bridge_as_service.sh UNIT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/olabridge/service_unit.sh
. "$here/../olabridge/service_unit.sh"
unit=$1
fail() { echo "FAIL: $*" >&2; cat "$scratch/bridge.err" >&2 2>/dev/null || true; exit 1; }

if [[ -z ${OSTRUM_OWN_NETWORK:-} ]]; then
  exec unshare --net -- env OSTRUM_OWN_NETWORK=1 "$0" "$@"
fi
ip link set lo up
scratch=$(mktemp -d)
olad_pid=
bridge_pid=
cleanup() {
  for pid in $bridge_pid $olad_pid; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# olad with every plugin but the dummy one disabled, as the tests run it (the
# list is the tests' own), on its default port: this namespace has no other.
mkdir "$scratch/olad"
for plugin in $(sed -n '/kDisabledPlugins{/,/};/p' "$here/../olabridge/olad_process.cpp" |
    grep -o '"[a-z]*"' | tr -d '"'); do
  echo "enabled = false" > "$scratch/olad/ola-$plugin.conf"
done
chown -R nobody "$scratch/olad"
setpriv --reuid=nobody --regid=nogroup --clear-groups -- olad --config-dir "$scratch/olad" \
  --no-http --no-register-with-dns-sd --log-level 2 > "$scratch/olad.log" 2>&1 &
olad_pid=$!
for _ in $(seq 100); do
  (exec 3<> /dev/tcp/127.0.0.1/9010) 2> /dev/null && break
  sleep 0.1
done
(exec 3<> /dev/tcp/127.0.0.1/9010) 2> /dev/null || { cat "$scratch/olad.log"; fail "olad did not start"; }

user=$(unit_value "$unit" User)
group=$(unit_value "$unit" Group)
extra=$(unit_value "$unit" SupplementaryGroups)
options=$(unit_value "$unit" EnvironmentFile)
options=${options#-}
command=$(unit_command "$unit" "--virtual --output 1 --input 2")
setpriv --reuid="$user" --regid="$group" --groups="$extra" -- \
  bash -c "set -a; [[ ! -e $options ]] || . $options; set +a; $command" 2> "$scratch/bridge.err" &
bridge_pid=$!

says() {
  for _ in $(seq 100); do
    grep -q "$1" "$scratch/bridge.err" && return 0
    kill -0 "$bridge_pid" 2> /dev/null || break
    sleep 0.1
  done
  grep -q "$1" "$scratch/bridge.err"
}
says "^ostrum-ola-bridge-virtual: the interface's DMX input goes to universe 2" ||
  fail "the bridge did not start as its unit starts it"
says "universe 1 goes to the interface's DMX output" || fail "no output universe"

# The program that runs is the bridge, as the unit's user and groups.
status=$(cat "/proc/$bridge_pid/status")
[[ $(readlink "/proc/$bridge_pid/exe") == */ostrum-ola-bridge-virtual ]] ||
  fail "pid $bridge_pid is $(readlink "/proc/$bridge_pid/exe"), not the bridge"
grep -Eq "^Uid:\s+$(id -u "$user")\s" <<< "$status" || fail "not run as $user"
grep -Eq "^Gid:\s+$(getent group "$group" | cut -d: -f3)\s" <<< "$status" || fail "not in $group"
grep -Eq "^Groups:.*\b$(getent group "$extra" | cut -d: -f3)\b" <<< "$status" ||
  fail "not in $extra"

ola_set_dmx --universe 1 --dmx 10,20,30 || fail "ola_set_dmx"
sleep 0.5  # a few frames of the universe on the line
kill -TERM "$bridge_pid"
wait "$bridge_pid" || fail "the bridge ended with status $? on SIGTERM"
bridge_pid=
says "stopped; the interface is in stand-by" || fail "the bridge did not stop in order"
frames=$(sed -nE 's/.*virtual interface: ([0-9]+) frames put on the line/\1/p' "$scratch/bridge.err")
[[ ${frames:-0} -gt 0 ]] || fail "the universe put no frame on the line"
echo "the bridge as its service runs it: ok ($frames frames)"
