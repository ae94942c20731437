#!/usr/bin/env bash
# Checks the installed ostrum packages as a user would meet them: the
# programs, the OLA bridge, the library from a small C program (through
# pkg-config and through CMake's find_package), the udev rule and the desktop
# entries where the system reads them. Changes nothing on the system. The
# install check (check_packages.sh) runs it between install and purge, and
# Debian's autopkgtest runs it on the installed packages (debian/tests/control).
#   tests/install/check_installed.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(sed -nE 's/^project\(ostrum VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "the programs"
[[ $(ostrum-upgrade --version) == "ostrum-upgrade $version" ]] || fail "ostrum-upgrade --version"
ostrum-upgrade --help | grep -q 'Usage: ostrum-upgrade' || fail "ostrum-upgrade --help"
[[ $(ostrum --version) == "ostrum $version" ]] || fail "ostrum --version"

# A firmware file of two blocks (as tests/flasher/check_command.sh makes them).
{
  printf 'Torvan product firmware upgrade file\0\n\x0a\x0b\x0c'
  for length in 512 100; do
    printf '\x01\x02'
    printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8)))\\x00\\x00"
    printf '\x00\x02\x00\x01\x02\x03\x04'
    head -c "$length" /dev/zero | tr '\0' 'Z'
  done
} > "$scratch/fixture.mqv"
ostrum-upgrade-virtual "$scratch/fixture.mqv" > "$scratch/upgrade.out" 2> "$scratch/upgrade.err" ||
  { cat "$scratch/upgrade.out" "$scratch/upgrade.err"; fail "ostrum-upgrade-virtual"; }
grep -qx 'Firmware upgrade finish!' "$scratch/upgrade.out" || fail "the upgrade did not finish"

QT_QPA_PLATFORM=offscreen OSTRUM_CLOSE_AT_MENU=1 XDG_RUNTIME_DIR="$scratch" \
  timeout 60 ostrum-virtual 2> "$scratch/virtual.err" ||
  { cat "$scratch/virtual.err"; fail "ostrum-virtual did not start to its menu and end in order"; }
grep -q 'main menu shown' "$scratch/virtual.err" || fail "ostrum-virtual never showed its main menu"

step "ostrum-ola-bridge"
dpkg-query -W -f='${Depends}\n' ostrum-ola-bridge | grep -E '(^|, )ola( |,|$)' > /dev/null ||
  fail "ostrum-ola-bridge does not depend on ola"
command -v olad > /dev/null || fail "olad did not come with ostrum-ola-bridge"
[[ $(ostrum-ola-bridge --version) == "ostrum-ola-bridge $version" ]] || fail "ostrum-ola-bridge --version"
ostrum-ola-bridge --help | grep 'Usage: ostrum-ola-bridge' > /dev/null || fail "ostrum-ola-bridge --help"
# No olad listens on port 1: the installed bridge says so and how to start one.
bridge_status=0
ostrum-ola-bridge --virtual --output 1 --olad-port 1 2> "$scratch/bridge.err" || bridge_status=$?
[[ $bridge_status == 1 ]] && grep -q 'cannot connect to olad.*olad -f' "$scratch/bridge.err" ||
  { cat "$scratch/bridge.err"; fail "ostrum-ola-bridge --virtual without olad"; }

step "a C program against the installed library"
cat > "$scratch/use_parlec.c" <<'C'
#include <parlec.h>
#include <stdio.h>

int main(void) {
    /* No interface is plugged in: the search finds none. */
    int32_t opened = ParlecOpen(0x8888, 0x0102);
    printf("ParlecOpen: %d\n", (int)opened);
    if (opened == PARLEC_OPEN_OK) {
        ParlecClose();
    }
    return opened == PARLEC_OPEN_OK || opened == PARLEC_OPEN_NOT_FOUND ? 0 : 1;
}
C
# shellcheck disable=SC2046
cc -Wall -Werror -o "$scratch/by_pkg_config" "$scratch/use_parlec.c" $(pkg-config --cflags --libs parlec)
"$scratch/by_pkg_config" || fail "the pkg-config build does not run"
[[ $(pkg-config --modversion parlec) == "$version" ]] || fail "parlec.pc says another version"

mkdir -p "$scratch/cmake"
cp "$scratch/use_parlec.c" "$scratch/cmake/"
cat > "$scratch/cmake/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(use_parlec C)
find_package(parlec $version REQUIRED)
add_executable(use_parlec use_parlec.c)
target_link_libraries(use_parlec PRIVATE parlec::parlec)
CMAKE
cmake -S "$scratch/cmake" -B "$scratch/cmake/build" > "$scratch/cmake.log" 2>&1 &&
  cmake --build "$scratch/cmake/build" >> "$scratch/cmake.log" 2>&1 ||
  { cat "$scratch/cmake.log"; fail "find_package(parlec)"; }
"$scratch/cmake/build/use_parlec" || fail "the CMake build does not run"
# grep reads to the end: under pipefail, a writer cut off by grep -q fails the check.
ldd "$scratch/cmake/build/use_parlec" | grep -E 'libparlec.so.1 => (/usr)?/lib/' > /dev/null ||
  fail "the CMake build does not use the installed libparlec.so.1"

step "udev rule and desktop entries where the system reads them"
rule=/usr/lib/udev/rules.d/70-ostrum.rules
[[ -f $rule ]] || fail "no $rule"
grep -q 'TAG+="uaccess"' "$rule" || fail "$rule grants no seat access"
grep -q 'GROUP="plugdev", MODE="0660"' "$rule" || fail "$rule grants the group plugdev no access"
for entry in ostrum ostrum-virtual; do
  file=/usr/share/applications/$entry.desktop
  [[ -f $file ]] || fail "no $file"
  desktop-file-validate "$file" || fail "$file does not validate"
  grep -qx "Exec=$entry %f" "$file" || fail "$file does not start $entry"
done
# A chase file is of ostrum's type where the desktop asks (GNOME's way: gio),
# and ostrum's desktop entry opens that type.
chase_file="$scratch/show.mqk"
printf 'Lighting Chase File 1.1' > "$chase_file"
head -c 13 /dev/zero >> "$chase_file"
chase_type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$chase_file")
[[ $chase_type == application/x-ostrum-chase ]] || fail "a chase file is of type '$chase_type'"
grep -qx 'MimeType=application/x-ostrum-chase;' /usr/share/applications/ostrum.desktop ||
  fail "ostrum.desktop does not open chase files"
dpkg-query -W -f='${Recommends}\n' ostrum | grep -q 'qt6-wayland' ||
  fail "ostrum does not recommend Qt's Wayland platform plugin"
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml > /dev/null || fail "metainfo"
# Some minimal systems keep no manual pages (a dpkg path-exclude).
if [[ -e /usr/share/man/man1/ostrum.1.gz ]]; then
  for page in ostrum ostrum-virtual ostrum-upgrade ostrum-upgrade-virtual ostrum-ola-bridge \
      ostrum-ola-bridge-virtual; do
    MANWIDTH=80 man --warnings "$page" 2>&1 > /dev/null | (! grep .) || fail "man $page warns"
    MANWIDTH=80 man "$page" 2> /dev/null | grep -q "$page" || fail "man $page"
  done
else
  echo "note: this system installs no manual pages; not checked"
fi

echo "installed packages ok"
