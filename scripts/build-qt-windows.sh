#!/usr/bin/env bash
# Builds Qt 6 for Windows x86-64 from Debian's own qt6-base source package, the
# version the Linux build uses, with mingw-w64, and installs it into a cache
# folder outside the tree that later runs reuse:
#   scripts/build-qt-windows.sh            builds it when the cache lacks it
#   scripts/build-qt-windows.sh --prefix   prints where it is (or would be)
#   scripts/build-qt-windows.sh --check    exits 0 only when it is there
# OSTRUM_CACHE (default /var/cache/ostrum) is the cache folder; QT_JOBS the
# number of compile jobs (default: all cores, at most 6).
#
# Only what ostrum needs is built: Core, Gui, Widgets and Test, with the
# windows, offscreen and Vista-style plugins and accessibility. The host tools
# (moc, rcc, uic) are Debian's own, from qt6-base-dev-tools, of the same version.
set -euo pipefail

host_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null || true)
if [[ -z "$host_version" ]]; then
  echo "build-qt-windows.sh: qt6-base-dev is not installed (run scripts/bootstrap.sh)" >&2
  exit 1
fi
cache=${OSTRUM_CACHE:-/var/cache/ostrum}
# Keyed by the source's version and by this script, so that a change of what
# is built builds it again.
recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-8)
prefix="$cache/qt6-base-${host_version//[:~]/_}-mingw64-$recipe"
stamp="$prefix/.complete"

case "${1:-}" in
  --prefix) echo "$prefix"; exit 0 ;;
  --check) [[ -f "$stamp" ]]; exit ;;
  "") ;;
  *) echo "usage: build-qt-windows.sh [--prefix|--check]" >&2; exit 2 ;;
esac

if [[ -f "$stamp" ]]; then
  echo "Qt for Windows $host_version is in $prefix"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/qt6-base-work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A private apt configuration: deb-src entries made from the machine's own
# deb entries, with lists and archives of its own, so the system's sources
# and package lists stay as they are.
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
: >"$apt_dir/sources.list"
if [[ -f /etc/apt/sources.list ]]; then
  sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list >>"$apt_dir/sources.list"
fi
for file in /etc/apt/sources.list.d/*.list; do
  [[ -f "$file" ]] || continue
  sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list.d/*.sources; do
  [[ -f "$file" ]] || continue
  # Each stanza that offers binary packages offers their sources as well.
  sed -E 's/^Types:.*\<deb\>.*/Types: deb-src/' "$file" |
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types: deb-src/' \
    >"$apt_dir/sources.list.d/$(basename "$file")"
done
if ! grep -rqsE '^(deb-src|Types: deb-src)' "$apt_dir/sources.list" "$apt_dir/sources.list.d"; then
  echo "build-qt-windows.sh: the machine's apt sources name no deb entry to take sources from" >&2
  exit 1
fi
private_apt=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir"
  -o "Dir::Cache::Archives=$apt_dir/archives"
  -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${private_apt[@]}" -qq update
(cd "$work" && apt-get "${private_apt[@]}" -q source "qt6-base=$host_version")
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
if [[ -z "$source_dir" ]]; then
  echo "build-qt-windows.sh: apt-get source left no qt6-base folder" >&2
  exit 1
fi

jobs=${QT_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
mingw=x86_64-w64-mingw32

# Tablet support is off: it includes the Wacom headers of src/3rdparty/wintab,
# which Debian's source leaves out. Bundled zlib, libpng, PCRE2, HarfBuzz and
# FreeType, so that the DLLs carry no other DLL with them. OpenGL stays on:
# the windows platform plugin of this version does not build without it (and
# opengl32.dll is Windows' own).
cmake -S "$source_dir" -B "$work/build" -G Ninja -Wno-dev \
  -DCMAKE_SYSTEM_NAME=Windows \
  -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
  -DCMAKE_C_COMPILER="$mingw-gcc-posix" \
  -DCMAKE_CXX_COMPILER="$mingw-g++-posix" \
  -DCMAKE_RC_COMPILER="$mingw-windres" \
  -DCMAKE_FIND_ROOT_PATH="/usr/$mingw" \
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF \
  -DQT_BUILD_TESTS=OFF \
  -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_accessibility=ON \
  -DFEATURE_style_windowsvista=ON \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_testlib=ON \
  -DFEATURE_network=OFF \
  -DFEATURE_sql=OFF \
  -DFEATURE_printsupport=OFF \
  -DFEATURE_dbus=OFF \
  -DFEATURE_xml=OFF \
  -DFEATURE_concurrent=OFF \
  -DFEATURE_vulkan=OFF \
  -DFEATURE_icu=OFF \
  -DFEATURE_zstd=OFF \
  -DFEATURE_jpeg=OFF \
  -DFEATURE_gif=OFF \
  -DFEATURE_ico=OFF \
  -DFEATURE_system_zlib=OFF \
  -DFEATURE_system_png=OFF \
  -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_doubleconversion=OFF
cmake --build "$work/build" --parallel "$jobs"
cmake --install "$work/build"

echo "$host_version" >"$stamp"
echo "Qt for Windows $host_version is in $prefix"
