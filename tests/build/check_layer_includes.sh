#!/usr/bin/env bash
# The layers' include rules refuse each way round them: a tool's logic that
# includes hidapi (by either form), a private header of parlec by a relative
# path or by its folder, a header without its folder, or another tool's
# logic; and a tree with such a file in its logic fails to configure.
# Usage: check_layer_includes.sh <source dir>
set -euo pipefail
source_dir=$1
rules="$source_dir/cmake/LayerIncludes.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# check <include line> <expected words> : the rules refuse the line in a
# console logic file, with the words given.
check() {
    printf '%s\nint main() { return 0; }\n' "$1" > "$work/logic.cpp"
    if output=$(cmake -DSOURCE="$work/logic.cpp" -DTOOL=console -P "$rules" 2>&1); then
        fail "accepted: $1"
    fi
    grep -qF "$2" <<<"$(tr -s " \n" "  " <<<"$output")" || fail "refused $1 without saying \"$2\": $output"
}
check '#include <hidapi/hidapi.h>' 'only parlec/ talks to hidapi'
check '#include <hidapi.h>' 'only parlec/ talks to hidapi'
check '#include "../parlec/reports.h"' 'names its folder from the project root'
check '#include "./fade_engine.h"' 'names its folder from the project root'
check '#include "fade_engine.h"' 'names its folder from the project root'
check '#include "parlec/reports.h"' 'parlec/parlec.h is the library'"'"'s only public header'
check '#include "firmware/upgrade_frame.h"' 'one tool'"'"'s logic never includes another tool'"'"'s'

# What the logic may include passes.
printf '#include <cstdint>\n#include "console/fade_engine.h"\n#include "dmx/universe.h"\n#include "parlec/parlec.h"\n' \
    > "$work/logic.cpp"
cmake -DSOURCE="$work/logic.cpp" -DTOOL=console -P "$rules" || fail "refused a file that keeps the rules"

# The same rules run when the project is configured: a copy of the tree whose
# console logic includes a private header of parlec's by a relative path does
# not configure.
mkdir "$work/tree"
(cd "$source_dir" && tar --exclude='./build*' --exclude='./.git' -cf - .) | tar -xf - -C "$work/tree"
sed -i '1a #include "../parlec/reports.h"' "$work/tree/console/console_tick.cpp"
if output=$(cmake -S "$work/tree" -B "$work/build" -DOSTRUM_BUILD_TESTS=OFF \
        -DOSTRUM_BUILD_BENCHMARKS=OFF -DOSTRUM_BUILD_SCREENSHOT_TOOL=OFF 2>&1); then
    fail "a tree with a relative include in its logic configured"
fi
grep -qF 'console/console_tick.cpp: includes "../parlec/reports.h"' <<<"$(tr -s " \n" "  " <<<"$output")" \
    || fail "the configure failed for another reason: $output"
echo "the layers' include rules refuse each forbidden include, at configure time too"
