#!/usr/bin/env bash
# Installs the build into a scratch root and checks what lands where: the
# programs, the library with its pkg-config file and CMake package, the
# desktop entries, the icon, the manual pages, the software-centre data and the
# udev rule.
# Usage: check_install.sh <build dir>
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr > /dev/null

for file in usr/bin/ostrum usr/bin/ostrum-virtual usr/bin/ostrum-upgrade usr/bin/ostrum-upgrade-virtual \
            usr/share/applications/ostrum.desktop \
            usr/share/applications/ostrum-virtual.desktop \
            usr/share/icons/hicolor/scalable/apps/ostrum.svg usr/include/parlec.h \
            usr/share/man/man1/ostrum.1 usr/share/man/man1/ostrum-virtual.1 \
            usr/share/man/man1/ostrum-upgrade.1 usr/share/man/man1/ostrum-upgrade-virtual.1 \
            usr/share/metainfo/org.example.ostrum.metainfo.xml; do
  [[ -e "$root/$file" ]] || fail "$file not installed"
done
for size in 16 32 48 64 128 256; do
  [[ -e "$root/usr/share/icons/hicolor/${size}x${size}/apps/ostrum.png" ]] || fail "no ${size}px icon"
done
[[ -n $(find "$root/usr" -name libparlec.so.1) ]] || fail "libparlec.so.1 not installed"
[[ -n $(find "$root/usr" -path '*/pkgconfig/parlec.pc') ]] || fail "parlec.pc not installed"
[[ -n $(find "$root/usr" -path '*/cmake/parlec/parlecConfig.cmake') ]] || fail "no CMake package for parlec"

rule=$(find "$root" -name '*ostrum*.rules')
[[ -n "$rule" ]] || fail "no udev rule installed"
name=$(basename "$rule")
# uaccess is applied by 73-seat-late.rules: the rule must come before it.
[[ "$name" < "73-seat-late.rules" ]] || fail "$name sorts after the seat rules"
for product in 0102 0101; do
  grep -E "^SUBSYSTEM==\"hidraw\".*ATTRS\{idVendor\}==\"8888\".*ATTRS\{idProduct\}==\"$product\".*TAG\+=\"uaccess\"" \
    "$rule" > /dev/null || fail "no uaccess rule for 8888:$product"
  # Without a seat (a service, SSH) the group gives access: the node is the
  # group's to read and write, and nobody else's.
  grep -E "^SUBSYSTEM==\"hidraw\".*ATTRS\{idProduct\}==\"$product\".*GROUP=\"plugdev\".*MODE=\"0660\"" \
    "$rule" > /dev/null || fail "no plugdev group access for 8888:$product"
done
grep -E 'MODE[:]?="[0-7]*[2367]"' "$rule" && fail "the rule makes the node world-writable"
[[ $(( 8#$(stat -c %a "$rule") & 8#002 )) -eq 0 ]] || fail "the rule file is world-writable"

grep -qx 'Exec=ostrum %f' "$root/usr/share/applications/ostrum.desktop" || fail "desktop entry does not start ostrum with a file"
grep -qx 'MimeType=application/x-ostrum-chase;' "$root/usr/share/applications/ostrum.desktop" ||
  fail "desktop entry does not open chase files"
grep -q 'type="application/x-ostrum-chase"' "$root/usr/share/mime/packages/ostrum.xml" ||
  fail "no chase file type"
grep -qx 'Exec=ostrum-virtual %f' "$root/usr/share/applications/ostrum-virtual.desktop" ||
  fail "the virtual desktop entry does not start ostrum-virtual"
echo "install layout ok ($name)"
