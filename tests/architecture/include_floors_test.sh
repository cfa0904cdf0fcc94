#!/usr/bin/env bash
# include_floors_test.sh CHECK_SCRIPT: the floor check finds an include that reaches up a floor or
# out of the floors, and passes the includes that the rule allows (own room, same floor, below,
# the including file's own directory, a generated platform header).
set -euo pipefail
check="${1:?usage: include_floors_test.sh CHECK_SCRIPT}"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" >"$tree/$1"; }
put platform/include/platform/files.h '#pragma once'
put formats/include/formats/names.h '#include "platform/files.h"' '#include "platform/version.h"'
put profiler/common/settings.h '#include "formats/names.h"'
put profiler/viewer/loader.h '#include "common/settings.h"' '#include "project/reader.h"'
put profiler/project/reader.h '#include "platform/files.h"'
put profiler/shell/ui/window.cpp '#include "window.h"' '  #  include "viewer/loader.h" // indented'
put profiler/shell/ui/window.h '#pragma once'
put profiler/cli/main.cpp '#include "shell/ui/window.h"' '#include <vector>'
put setup/ui/setup_window.cpp '#include "ui/setup_window.h"' '#include "instrumenter/run.h"'
put setup/ui/setup_window.h '#pragma once'
put profiler/instrumenter/run.h '#include "viewer/loader.h"'

if ! out="$("$check" "$tree")"; then
  echo "a tree that keeps the rule was refused:"; echo "$out"; exit 1
fi

# Faults: a ground-floor room reaching up, a viewer header reaching to the top, a room including
# a test helper, and a name that is no file.
put profiler/common/language.cpp '#include "common/settings.h"' '' '#include "viewer/loader.h"'
put profiler/viewer/grid.h '#include "shell/ui/window.h"'
put profiler/project/paths.cpp '#include "../../tests/support/helper.h"'
put tests/support/helper.h '#pragma once'
put runtime/chronolib/entry.cpp '#include "chronolib/missing.h"'
set +e
out="$("$check" "$tree")"; code=$?
set -e
expect=(
  'profiler/common/language.cpp:3: includes profiler/viewer/loader.h (profiler/viewer, floor 2) from profiler/common, floor 1'
  'profiler/viewer/grid.h:1: includes profiler/shell/ui/window.h (profiler/shell, floor 4) from profiler/viewer, floor 2'
  'profiler/project/paths.cpp:1: includes tests/support/helper.h, which lies outside the floors'
  'runtime/chronolib/entry.cpp:1: includes "chronolib/missing.h", which is no file of the sources'
)
fail=0
[ "$code" -eq 1 ] || { echo "exit code $code, expected 1"; fail=1; }
for line in "${expect[@]}"; do
  grep -qF "$line" <<<"$out" || { echo "not reported: $line"; fail=1; }
done
[ "$(grep -c ': includes ' <<<"$out")" -eq "${#expect[@]}" ] || { echo "reported more than the faults:"; fail=1; }
[ "$fail" -eq 0 ] || { echo "$out"; exit 1; }
echo "the check reports each fault and nothing else"
