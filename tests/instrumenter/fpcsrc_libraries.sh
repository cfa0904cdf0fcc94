#!/usr/bin/env bash
# Three real libraries of Free Pascal's own sources, each with a small program of ours:
# instrumented with `profiler profile`, built with fpc -dPROFILE (Delphi mode, objfpc for paszlib), run, and the most
# expensive routines of the result file shown; then cleaned and compared with the originals.
#
#   fpcsrc_libraries.sh BIN_DIR [FPCSRC] [WORK_DIR]
set -uo pipefail
BIN="$(cd "$1" && pwd)"
SRC="${2:-/usr/share/fpcsrc/3.2.2}"
WORK="${3:-$(mktemp -d /tmp/tempograf-libs-XXXXXX)}"
HERE="$(cd "$(dirname "$0")" && pwd)"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg" XDG_RUNTIME_DIR="$WORK"
mkdir -p "$WORK"
status=0

# name  fpc-mode  program  library source directories (copied into the project directory);
# the mode is the one the library's units are written for when they select none themselves.
run_one() {
  local name="$1" mode="$2" program="$3"; shift 3
  local dir="$WORK/$name"
  rm -rf "$dir"; mkdir -p "$dir/units" "$dir/orig"
  for lib in "$@"; do cp "$SRC/$lib"/* "$dir/" 2>/dev/null; cp "$SRC/$lib"/* "$dir/orig/" 2>/dev/null; done
  cp "$HERE/fixtures/libraries/$program" "$dir/"
  echo "== $name ($*)"
  (cd "$dir" && fpc -M"$mode" -FUunits -o"$dir/plain" "$program" > build-plain.log 2>&1) || { echo "plain build failed"; status=1; return; }
  local expected; expected="$("$dir/plain")"
  "$BIN/profiler" profile "$dir/$program" --define "FPC;UNIX;LINUX;CPUX86_64;CPU64;ENDIAN_LITTLE" > "$dir/profile.log" 2>&1 \
    || { echo "profile failed"; cat "$dir/profile.log"; status=1; return; }
  grep 'methods instrumented' "$dir/profile.log" | sed 's/^/  /'
  rm -rf "$dir/units"; mkdir -p "$dir/units"
  (cd "$dir" && fpc -M"$mode" -dPROFILE -FUunits "$program" > build.log 2>&1) || { echo "PROFILE build failed"; tail -20 "$dir/build.log"; status=1; return; }
  local exe="$dir/${program%.lpr}"
  local out; out="$(cd "$dir" && "$exe")"
  if [ "$out" != "$expected" ]; then echo "OUTPUT DIFFERS"; status=1; fi
  echo "   output: $out"
  echo "   routines measured: $(wc -l < "$dir/proflst.asc") in proflst.asc, $(wc -l < "$exe.txt") called"
  echo "   most expensive (unit;class;method;net %;calls):"
  sort -t';' -k5,5 -g -r "$exe.txt" | head -5 | cut -d';' -f2-6 | sed 's/^/     /'
  "$BIN/profiler" clean "$dir/$program" > "$dir/clean.log" 2>&1 || { echo "clean failed"; status=1; }
  for f in "$dir/orig"/*; do
    local b; b="$(basename "$f")"
    if ! cmp -s "$f" "$dir/$b" && ! cmp -s <(tr -d ' \t\r\n' < "$f") <(tr -d ' \t\r\n' < "$dir/$b"); then
      echo "   NOT BACK: $b"; status=1
    fi
  done
}

run_one paszlib objfpc zlibdemo.lpr packages/paszlib/src
run_one hash delphi crcdemo.lpr packages/hash/src
run_one fcl-image delphi colhashdemo.lpr packages/fcl-image/src
exit $status
