#!/usr/bin/env bash
# Installs the Debian packages that scripts/package.sh built, as a user would
# (apt-get install ./...), checks them installed (check_installed.sh: the
# programs, the library from a small C program, the udev rule and the desktop
# entries where the system reads them), checks the bridge's service and starts
# the bridge as its unit does, then purges the packages and checks
# that nothing of them is left. Needs root (or sudo).
#   tests/install/check_packages.sh [FOLDER with the .debs, default build-deb]
set -euo pipefail
cd "$(dirname "$0")/../.."
debs=$(realpath "${1:-build-deb}")
version=$(sed -nE 's/^project\(ostrum VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
packages=(ostrum ostrum-ola-bridge libparlec1 libparlec-dev)

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi
apt_get() { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

scratch=$(mktemp -d)
purge() { apt_get purge -y "${packages[@]}" > "$scratch/purge.log" 2>&1; }
cleanup() {
  if dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null | grep -q 'installed'; then
    purge || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "install ${packages[*]} $version"
apt_get install -y --no-install-recommends \
  "$debs/ostrum_${version}_"*.deb "$debs/libparlec1_${version}_"*.deb \
  "$debs/libparlec-dev_${version}_"*.deb "$debs/ostrum-ola-bridge_${version}_"*.deb \
  > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "apt-get install"; }
dpkg-query -L "${packages[@]}" | sort -u > "$scratch/files"

step "the installed packages"
tests/install/check_installed.sh || fail "the installed packages"

step "the bridge's service, as installed and as its unit starts it"
# shellcheck source=tests/olabridge/service_unit.sh
. tests/olabridge/service_unit.sh
unit=/lib/systemd/system/ostrum-ola-bridge@.service
[[ -f $unit ]] || fail "no $unit"
[[ -f /etc/default/ostrum-ola-bridge ]] || fail "no /etc/default/ostrum-ola-bridge"
# Where the system keeps no manual pages, the unit's man: link cannot be followed.
man_check=--man=yes
[[ -e /usr/share/man/man1/ostrum-ola-bridge.1.gz ]] || man_check=--man=no
systemd-analyze verify "$man_check" "$unit" > "$scratch/verify" 2>&1 || true
[[ ! -s $scratch/verify ]] || { cat "$scratch/verify"; fail "systemd-analyze verify $unit"; }
# Disabled until the admin enables an instance.
if compgen -G '/etc/systemd/system/*.wants/ostrum-ola-bridge@*' > /dev/null; then
  fail "an instance of the bridge's service is enabled on install"
fi
service_user=$(unit_value "$unit" User)
getent passwd "$service_user" > /dev/null || fail "no system user $service_user"
id -nG "$service_user" | tr ' ' '\n' | grep -qx "$(unit_value "$unit" SupplementaryGroups)" ||
  fail "$service_user is not in the interface's group"
"${SUDO[@]}" tests/install/run_bridge_as_service.sh "$unit" ||
  fail "the bridge as its service runs it"

step "purge"
purge || { cat "$scratch/purge.log"; fail "apt-get purge"; }
for pkg in "${packages[@]}"; do
  ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'installed' || fail "$pkg still installed"
done
left=()
while read -r path; do
  # Folders other packages share stay, also one that is a link to a folder
  # on this system (/lib on a merged /usr); what the packages brought must go.
  [[ -d $path ]] && continue
  [[ -e $path || -L $path ]] && left+=("$path")
done < "$scratch/files"
((${#left[@]} == 0)) || fail "left after purge: ${left[*]}"
multiarch=$(gcc -print-multiarch)
for folder in "/usr/lib/$multiarch/cmake/parlec" \
    /usr/share/doc/{ostrum,ostrum-ola-bridge,libparlec1,libparlec-dev}; do
  [[ ! -e $folder ]] || fail "$folder is left"
done
echo "packages ok: installed, used and purged without a trace"
