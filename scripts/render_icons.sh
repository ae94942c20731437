#!/usr/bin/env bash
# Renders the scalable icon into the PNG sizes that are installed and built into
# the program. Run after changing resources/icons/ostrum.svg; needs rsvg-convert
# (Debian package librsvg2-bin). The PNGs are kept in the tree, so building needs
# no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" ostrum.svg -o "ostrum-$size.png"
done
