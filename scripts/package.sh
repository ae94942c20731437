#!/usr/bin/env bash
# Builds the Debian source package and the binary packages ostrum,
# ostrum-ola-bridge, libparlec1 and libparlec-dev from this tree with the
# Debian tools, and checks them all with lintian. Installs the build
# dependencies it needs first (apt-get as root or through sudo). The source
# package (.dsc and its tarball) and the binary ones, with their .changes and
# .buildinfo, land in build-deb/.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi
apt_get() { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

needs=(dpkg-dev debhelper lintian)
for pkg in "${needs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    apt_get update
    apt_get install -y --no-install-recommends "${needs[@]}"
    break
  fi
done
apt_get build-dep -y --no-install-recommends ./

# The packages carry the project's version: debian/changelog must say the
# version project() in CMakeLists.txt says.
project_version=$(sed -nE 's/^project\(ostrum VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
package_version=$(dpkg-parsechangelog -S Version)
if [[ "$project_version" != "$package_version" ]]; then
  echo "package.sh: debian/changelog says $package_version, CMakeLists.txt $project_version" >&2
  exit 1
fi

# dpkg-buildpackage writes its results beside the source folder: the build
# works on a copy of the tree under build-deb/, so they stay there.
out=build-deb
source="$out/ostrum-$package_version"
rm -rf "$out"
mkdir -p "$source"
tar -c --exclude='./build*' --exclude=./.git --exclude='./obj-*' . | tar -x -C "$source"

# The tests run from scripts/test.sh, not inside the package build.
# -F: the source package too, so that lintian checks it and autopkgtest can
# run its tests from it.
(cd "$source" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -F -us -uc)

changes=$(ls "$out"/ostrum_"$package_version"_*.changes)
lintian --fail-on error,warning --info "$changes"
ls "$out"/*.dsc "$out"/*.deb
