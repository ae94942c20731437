#!/usr/bin/env bash
# The chase file type as a desktop sees it: the shared-mime-info source built
# into a database of its own, then a chase file (by its name, in either case,
# and by its content under another name) asked for through xdg-mime as GNOME
# asks (gio).
# Usage: check_chase_file_type.sh MIME-XML
set -euo pipefail
source_xml=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/share/mime/packages"
cp "$source_xml" "$scratch/share/mime/packages/ostrum.xml"
update-mime-database "$scratch/share/mime" > /dev/null 2>&1 || fail "update-mime-database refuses the type"
chase() { printf 'Lighting Chase File 1.1' > "$1"; head -c 13 /dev/zero >> "$1"; }
chase "$scratch/show.mqk"
chase "$scratch/UPPER.MQK"
chase "$scratch/chase-without-extension"
for file in show.mqk UPPER.MQK chase-without-extension; do
  type=$(XDG_DATA_HOME="$scratch/share" XDG_DATA_DIRS="$scratch/share:/usr/share" \
    XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$scratch/$file" 2> /dev/null)
  [[ $type == application/x-ostrum-chase ]] || fail "$file is of type '$type'"
done
echo "chase file type ok"
