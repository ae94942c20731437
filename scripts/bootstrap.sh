#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing ostrum
# need. Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libhidapi-dev libudev-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libacl1-dev
  binutils
  clang libclang-rt-14-dev
  dpkg-dev debhelper lintian autopkgtest appstream desktop-file-utils man-db
  dbus-daemon rtkit polkitd systemd iproute2
  umockdev
  ola libola-dev
  xvfb xauth
  weston qt6-wayland
  shared-mime-info xdg-utils libglib2.0-bin
  g++-mingw-w64-x86-64-posix wine wine64 googletest
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi

"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
