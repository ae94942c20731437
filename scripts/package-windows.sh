#!/usr/bin/env bash
# Makes the Windows installer and a zip of the same files from the Windows
# build (scripts/build-windows.sh), into build/windows/dist/:
#   ostrum-VERSION-setup.exe        the NSIS installer (/S installs silently)
#   ostrum-VERSION-windows-x64.zip  the same files, for those who do not install
# What goes in: the programs, parlec.dll, and of Qt and the compiler's run-time
# only the DLLs and plugins the programs load.
#   scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/windows
dist="$build/dist"
version=$(sed -nE 's/^project\(ostrum VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
qt=$(scripts/build-qt-windows.sh --prefix)
if ! scripts/build-qt-windows.sh --check; then
  echo "package-windows.sh: Qt for Windows is not built (scripts/build-qt-windows.sh)" >&2
  exit 1
fi
mingw=x86_64-w64-mingw32
gcc_runtime=$(dirname "$($mingw-g++-posix -print-libgcc-file-name)")
# Where the DLLs a program loads may come from; what none of these holds is
# Windows' own (kernel32, hid, setupapi...).
dll_sources=("$qt/bin" "$gcc_runtime" "/usr/$mingw/lib")

programs=(ostrum.exe ostrum-virtual.exe ostrum-upgrade.exe)
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll)

stage="$dist/ostrum-$version"
rm -rf "$dist"
mkdir -p "$stage"

# The products of the Windows build are in its bin/.
built() {
  if [[ ! -f "$build/bin/$1" ]]; then
    echo "package-windows.sh: $build/bin holds no $1 (scripts/build-windows.sh)" >&2
    exit 1
  fi
  echo "$build/bin/$1"
}

for name in "${programs[@]}" parlec.dll; do
  cp "$(built "$name")" "$stage/"
done
for plugin in "${plugins[@]}"; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$stage/$plugin"
done

# The DLLs the staged files import, and theirs in turn.
imports() { $mingw-objdump -p "$1" | sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p'; }
find_dll() {
  local dir found
  for dir in "${dll_sources[@]}"; do
    found=$(find "$dir" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    if [[ -n "$found" ]]; then
      echo "$found"
      return
    fi
  done
}
queue=()
while IFS= read -r -d '' file; do queue+=("$file"); done < <(find "$stage" -type f -print0)
while ((${#queue[@]} > 0)); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while IFS= read -r dll; do
    if [[ -n $(find "$stage" -maxdepth 1 -iname "$dll" -print -quit) ]]; then
      continue
    fi
    source=$(find_dll "$dll")
    if [[ -n "$source" ]]; then
      cp "$source" "$stage/"
      queue+=("$stage/$(basename "$source")")
    fi
  done < <(imports "$file")
done
$mingw-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

# The installer's own list of files: each one put in place and taken away
# again, folders last.
files_nsh="$dist/files.nsh"
windows_path() { echo "${1//\//\\}"; }
{
  echo '!macro InstallFiles'
  while IFS= read -r dir; do
    echo "  SetOutPath \"\$INSTDIR${dir:+\\$(windows_path "$dir")}\""
    while IFS= read -r file; do
      echo "  File \"$PWD/$stage/${dir:+$dir/}$file\""
    done < <(find "$stage/$dir" -maxdepth 1 -type f -printf '%f\n' | sort)
  done < <(find "$stage" -type d -printf '%P\n' | sort)
  echo '  SetOutPath "$INSTDIR"'
  echo '!macroend'
  echo '!macro RemoveFiles'
  while IFS= read -r file; do
    echo "  Delete \"\$INSTDIR\\$(windows_path "$file")\""
  done < <(find "$stage" -type f -printf '%P\n' | sort)
  while IFS= read -r dir; do
    echo "  RMDir \"\$INSTDIR\\$(windows_path "$dir")\""
  done < <(find "$stage" -mindepth 1 -type d -printf '%P\n' | sort -r)
  echo '!macroend'
} >"$files_nsh"

installed_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -NOCD \
  -DVERSION="$version" \
  -DFILES="$PWD/$files_nsh" \
  -DINSTALLED_KB="$installed_kb" \
  -DOUTFILE="$PWD/$dist/ostrum-$version-setup.exe" \
  windows/ostrum.nsi
rm "$files_nsh"
(cd "$dist" && zip -qr "ostrum-$version-windows-x64.zip" "ostrum-$version")

ls -l "$dist"
