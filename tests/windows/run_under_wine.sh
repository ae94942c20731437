#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, as CTest's emulator:
# in a Wine prefix of the build tree's own (made on first use), quiet, with the
# test's own setupapi.dll taken before Wine's (a program's own hid.dll beside
# it is taken anyway), and the mingw-w64 runtime DLLs on the search path.
# Passes the program's exit status on.
set -euo pipefail

build_root=${OSTRUM_WINDOWS_BUILD:-$(cd "$(dirname "$1")" && while [[ ! -f CMakeCache.txt && $PWD != / ]]; do cd ..; done; pwd)}
export WINEPREFIX=${WINEPREFIX:-$build_root/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-setupapi=n,b}
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
windows_path() { local path=$1; echo "Z:${path//\//\\}"; }
# parlec.dll from the build's bin/, the runtime DLLs the tests share.
export WINEPATH="$(windows_path "$build_root/bin");$(windows_path "$gcc_runtime");Z:\\usr\\x86_64-w64-mingw32\\lib"

wine=$(command -v wine64 || command -v wine)
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  # One prefix for every test: made once, under a lock, before the first runs.
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
      WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$build_root/wine-prefix.lock"
fi
exec "$wine" "$@"
