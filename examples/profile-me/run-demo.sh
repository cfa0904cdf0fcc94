#!/usr/bin/env bash
# The profiling cycle on PROFILE-ME: copy the example to a work directory, instrument it, build it
# with PROFILE defined, run it, and show what the viewer shows.
#   run-demo.sh BIN_DIR [WORK_DIR]
# BIN_DIR holds the profiler, Chronolib and the Pascal interface units (a build tree's bin/).
set -euo pipefail
BIN="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="${2:-}"
PROFILER="$BIN/profiler"

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'run-demo: %s\n' "$*" >&2; exit 1; }

command -v fpc >/dev/null || fail "Free Pascal (fpc) is not installed"
[ -x "$PROFILER" ] || fail "no profiler in $BIN"

if [ -z "$WORK" ]; then
  # A fresh directory of our own: a fixed name in the shared /tmp could be anyone's.
  WORK="$(mktemp -d "${TMPDIR:-/tmp}/tempograf-profile-me.XXXXXX")"
elif [ -e "$WORK" ]; then
  # Only a directory an earlier demo made is emptied; anything else is not ours to delete.
  [ -d "$WORK" ] && [ ! -L "$WORK" ] && { [ -f "$WORK/.tempograf-demo" ] || [ -z "$(ls -A "$WORK")" ]; } \
    || fail "$WORK exists and is no directory of an earlier demo: give a new or empty one"
  rm -rf "$WORK"
fi
step "Copying PROFILE-ME to $WORK"
mkdir -p "$WORK"
touch "$WORK/.tempograf-demo"
cp "$HERE"/ProfileMe.dpr "$HERE"/Numbers.pas "$HERE"/Sorters.pas "$WORK"/

step "Instrumenting: profiler profile ProfileMe.dpr"
if ! "$PROFILER" --help | grep -q '^  profile '; then
  fail "this profiler has no 'profile' command yet: the instrumentation step is missing"
fi
"$PROFILER" profile "$WORK/ProfileMe.dpr" || fail "the instrumentation run failed"

step "Building with PROFILE defined: fpc -Mdelphi -dPROFILE -Fu$BIN ProfileMe.dpr"
(cd "$WORK" && fpc -Mdelphi -dPROFILE -Fu"$BIN" -FE"$WORK" ProfileMe.dpr >"$WORK/fpc.log" 2>&1) \
  || { cat "$WORK/fpc.log" >&2; fail "the instrumented program does not compile"; }

step "Running the testee: ProfileMe bubble 2000"
(cd "$WORK" && ./ProfileMe bubble 2000) || fail "the testee failed"
[ -s "$WORK/ProfileMe.txt" ] || fail "the testee wrote no result file $WORK/ProfileMe.txt"

for table in details rt-g calls-g child-g classes units start; do
  step "profiler report ProfileMe.txt --table $table"
  "$PROFILER" report "$WORK/ProfileMe.txt" --table "$table"
done

step "profiler report ProfileMe.txt --callgraph Sorters.TSorter.BubbleSort"
"$PROFILER" report "$WORK/ProfileMe.txt" --callgraph Sorters.TSorter.BubbleSort

step "Done. Try: ProfileMe bubble 2000 --fast, or the quick sort, and compare:"
echo "  $PROFILER report $WORK/ProfileMe.txt --save-history $WORK/bubble.hst"
echo "  (cd $WORK && ./ProfileMe bubble 2000 --fast)"
echo "  $PROFILER report $WORK/ProfileMe.txt --compare $WORK/bubble.hst --sort change"
