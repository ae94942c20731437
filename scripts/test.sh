#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests, cross-builds
# for Windows and runs those tests under Wine, builds the Debian packages and
# checks them installed, then runs the tests again under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, and runs each fuzz
# target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset default
cmake --build --preset default
ctest --preset default

# The Windows build, cross-built with mingw-w64, and its tests under Wine.
./scripts/build-windows.sh
ctest --test-dir build/windows --output-on-failure -j2

# The Debian packages, source and binary, built by the Debian tools and checked
# by lintian; their own tests run by Debian's autopkgtest on the installed
# packages; then installed, used and purged.
./scripts/package.sh
./tests/install/run_autopkgtest.sh build-deb
./tests/install/check_packages.sh build-deb

cmake --preset asan
cmake --build --preset asan
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --preset asan

# The console tick runs on a thread of its own.
cmake --preset tsan
cmake --build --preset tsan
# Address-space randomisation off: gcc 12's ThreadSanitizer cannot map its
# shadow memory on kernels that randomise more bits than it expects.
# Qt's own threads are invisible to it: see tests/support/tsan.supp.
# The RealtimeKit tests start a bus and a stand-in service (QProcess) from a
# process that has threads; the child only calls exec, so the fork is safe.
# The RealtimeKit tests (against rtkit-daemon and against the stand-in) are
# left out here: their D-Bus calls run on the tick's thread inside Qt D-Bus and
# GLib, which are not built for ThreadSanitizer, and it then reports their
# hand-overs as races in whatever that thread touches next (the timer's own
# mutex-guarded state among them). They run in the other two builds. So does
# the Wayland session test: Qt's Wayland client and what it stands on
# (libwayland, libffi, GLib) are not built for ThreadSanitizer either, and
# their locks read to it as unlocks of free mutexes.
TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:suppressions=$PWD/tests/support/tsan.supp" \
  setarch "$(uname -m)" -R ctest --preset tsan -E 'RealtimeKit|WaylandSession'

./scripts/fuzz.sh 60
