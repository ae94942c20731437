#!/usr/bin/env bash
# debian/libparlec1.symbols lists every function libparlec.so exports, and
# nothing else: dpkg-gensymbols at its strictest level (-c4, as the package
# build runs it) finds no symbol added or missing. A function exported without
# its line in the symbols file fails here before it fails the package build.
# Usage: check_symbols.sh path/to/libparlec.so.1 path/to/libparlec1.symbols
set -euo pipefail
lib=$(realpath "$1")
symbols=$(realpath "$2")
source_dir=$(dirname "$(dirname "$symbols")")
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# dpkg-gensymbols reads the package's control data and changelog, and the
# library where the package build would have installed it.
mkdir -p "$scratch/debian/libparlec1/usr/lib"
cp "$source_dir/debian/control" "$source_dir/debian/changelog" "$scratch/debian/"
cp "$lib" "$scratch/debian/libparlec1/usr/lib/libparlec.so.1"
(cd "$scratch" && dpkg-gensymbols -plibparlec1 -c4 -I"$symbols" -O/dev/null \
  -edebian/libparlec1/usr/lib/libparlec.so.1) > "$scratch/diff" 2>&1 ||
  { cat "$scratch/diff"; fail "$symbols does not list what libparlec.so exports"; }
echo "symbols ok: $(grep -c '@Base' "$symbols") functions"
