#!/usr/bin/env bash
# make_pictures.sh BIN_DIR EXAMPLE_DIR WORK_DIR LANGUAGE OUT_DIR
# The guides' pictures: PROFILE-ME measured for real (instrumented with call-graph data and calling
# contexts, built with fpc, run once), then "profiler screenshots" over its results in LANGUAGE into OUT_DIR.
# Run by the build; WORK_DIR is emptied first. Settings go to WORK_DIR, not to the user's store;
# the named mutexes stay the user's, so that runs for both languages take turns with the
# screenshots' sample project.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
EXAMPLE="$2"
WORK="$3"
LANGUAGE="$4"
OUT="$5"

rm -rf "$WORK" "$OUT"
mkdir -p "$WORK/project" "$OUT"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg" QT_QPA_PLATFORM=offscreen
cp "$EXAMPLE"/ProfileMe.dpr "$EXAMPLE"/Numbers.pas "$EXAMPLE"/Sorters.pas "$WORK/project/"
"$BIN/profiler" profile "$WORK/project/ProfileMe.dpr" --call-graph --calling-contexts --no-online-window > "$WORK/profile.log" 2>&1 ||
  { cat "$WORK/profile.log" >&2; exit 1; }
(cd "$WORK/project" && fpc -Mdelphi -dPROFILE -Fu"$BIN" -FE"$WORK/project" ProfileMe.dpr > "$WORK/fpc.log" 2>&1) ||
  { cat "$WORK/fpc.log" >&2; exit 1; }
(cd "$WORK/project" && ./ProfileMe bubble 600 > "$WORK/run.log" 2>&1) || { cat "$WORK/run.log" >&2; exit 1; }
"$BIN/profiler" screenshots "$OUT" --language "$LANGUAGE" --result "$WORK/project/ProfileMe.txt" > "$WORK/shots.log" 2>&1 ||
  { cat "$WORK/shots.log" >&2; exit 1; }
