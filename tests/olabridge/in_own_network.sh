#!/usr/bin/env bash
# Runs a test program in a network namespace of its own, its loopback up, so
# that an olad on OLA's default port (the only one OLA's own tools know) meets
# no other olad and nothing leaves the machine. Needs root (as the test command
# runs) and a system that grants network namespaces; elsewhere the program
# runs as it is and its tests skip themselves.
#   in_own_network.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [[ $(id -u) -eq 0 ]] && unshare --net true 2> /dev/null && command -v ip > /dev/null; then
  exec unshare --net -- sh -c 'ip link set lo up && OSTRUM_OWN_NETWORK=1 exec "$@"' sh "$@"
fi
exec "$@"
