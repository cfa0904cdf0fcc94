#!/usr/bin/env bash
# Instruments a copy of Free Pascal's own sources with `profiler profile` and cleans it back with
# `profiler clean`, then compares every file with the original: identical, or differing only in
# the lines that instrumentation split (the same text but for whitespace). Long; not a ctest test.
#
#   fpcsrc_roundtrip.sh BIN_DIR [SOURCE_TREE] [WORK_DIR]
#
# BIN_DIR holds the profiler and the runtime files (a build tree's bin/); SOURCE_TREE defaults
# to /usr/share/fpcsrc/3.2.2 (Debian's fpc-source). Prints files, routines, timings and every
# file that does not come back; exit 1 when there is one.
set -uo pipefail
BIN="$(cd "$1" && pwd)"
SRC="${2:-/usr/share/fpcsrc/3.2.2}"
WORK="${3:-$(mktemp -d /tmp/tempograf-fpcsrc-XXXXXX)}"
TREE="$WORK/tree"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg" XDG_RUNTIME_DIR="$WORK"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

mkdir -p "$WORK"
rm -rf "$TREE"
t0=$(now)
cp -r "$SRC" "$TREE"
t1=$(now)

# A project over the whole tree: a program file at its root and an option file whose search path
# names every directory, with the symbols Free Pascal defines on Linux x86-64.
PROJECT="$TREE/fpcsrc_all.dpr"
printf 'program fpcsrc_all;\r\nuses SysUtils;\r\nbegin\r\nend.\r\n' > "$PROJECT"
{
  printf '[Compiler]\r\nA=8\r\nO=1\r\n'
  printf '[Directories]\r\nOutputDir=%s\r\nConditionals=FPC;UNIX;LINUX;CPUX86_64;CPU64;ENDIAN_LITTLE;VER3;VER3_2;VER3_2_2;FPC_FULLVERSION\r\n' "$WORK/out"
  printf 'SearchPath='
  find "$TREE" -mindepth 1 -type d | sort | tr '\n' ';'
  printf '\r\n'
} > "$TREE/fpcsrc_all.dof"
mkdir -p "$WORK/out"

t2=$(now)
"$BIN/profiler" profile "$PROJECT" --ide 1 > "$WORK/profile.log" 2>&1
profile_rc=$?
t3=$(now)
"$BIN/profiler" clean "$PROJECT" --ide 1 > "$WORK/clean.log" 2>&1
clean_rc=$?
t4=$(now)

files=$(grep -c '^   --- [^-]' "$WORK/profile.log")
includes=$(grep -c '^   --- ---' "$WORK/profile.log")
routines=$(($(wc -l < "$WORK/out/proflst.asc") - 1))
warnings=$(grep -c '^\*\*\*' "$WORK/profile.log")
cleaned=$(grep -c '^   --- [^-]' "$WORK/clean.log")

identical=0
split=0
notback=0
while IFS= read -r -d '' f; do
  rel="${f#"$SRC"/}"
  if cmp -s "$f" "$TREE/$rel"; then
    identical=$((identical + 1))
  elif cmp -s <(tr -d ' \t\r\n' < "$f") <(tr -d ' \t\r\n' < "$TREE/$rel"); then
    split=$((split + 1))
  else
    notback=$((notback + 1))
    echo "NOT BACK: $rel"
  fi
done < <(find "$SRC" -type f -print0)
leftovers=$(find "$TREE" -name '*_SAV' | wc -l)

echo "profile exit code:           $profile_rc"
echo "clean exit code:             $clean_rc"
echo "source files instrumented:   $files (and $includes include-file openings)"
echo "routines in proflst.asc:     $routines"
echo "warnings in the profile log: $warnings"
echo "source files cleaned:        $cleaned"
echo "files identical after clean: $identical"
echo "files with split lines only: $split"
echo "files not back:              $notback"
echo "backup files left (_SAV):    $leftovers"
echo "copy seconds:                $(elapsed "$t0" "$t1")"
echo "profile seconds:             $(elapsed "$t2" "$t3")"
echo "clean seconds:               $(elapsed "$t3" "$t4")"
echo "work directory:              $WORK"
[ "$notback" -eq 0 ] && [ "$leftovers" -eq 0 ] && [ "$profile_rc" -eq 0 ] && [ "$clean_rc" -eq 0 ]
