#!/usr/bin/env bash
# Runs the source package's own tests (debian/tests/control) with Debian's
# autopkgtest on the packages that scripts/package.sh built, on the null
# runner: on this machine, which must be one that may be changed (CI's, or a
# test machine), since the null runner installs the packages and their test
# dependencies into it and reverts nothing. Then purges the packages again.
# Needs root (or sudo).
#   tests/install/run_autopkgtest.sh [FOLDER with the .dsc and .debs, default build-deb]
set -euo pipefail
cd "$(dirname "$0")/../.."
debs=$(realpath "${1:-build-deb}")
version=$(sed -nE 's/^project\(ostrum VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
packages=(ostrum ostrum-ola-bridge libparlec1 libparlec-dev)

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi
scratch=$(mktemp -d)
cleanup() {
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y "${packages[@]}" \
    > "$scratch/purge.log" 2>&1 || cat "$scratch/purge.log"
  rm -rf "$scratch"
}
trap cleanup EXIT

# autopkgtest exits 0 when every test passed, 2 when some were skipped, and
# more when one failed or could not run.
status=0
"${SUDO[@]}" autopkgtest --output-dir "$scratch/out" \
  "$debs/ostrum_${version}.dsc" \
  "$debs/ostrum_${version}_"*.deb "$debs/libparlec1_${version}_"*.deb \
  "$debs/libparlec-dev_${version}_"*.deb "$debs/ostrum-ola-bridge_${version}_"*.deb \
  -- null > "$scratch/autopkgtest.log" 2>&1 || status=$?
if ((status != 0)); then
  cat "$scratch/autopkgtest.log"
  echo "FAIL: autopkgtest exited $status" >&2
  exit 1
fi
cat "$scratch/out/summary"
echo "autopkgtest ok"
