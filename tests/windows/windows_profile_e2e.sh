#!/usr/bin/env bash
# Windows programs end to end under wine: PROFILE-ME instrumented by "profiler profile --target",
# cross-compiled with the line of "profiler options --fpc --target", run under wine; its call
# counts equal those of the same program built for Linux; "profiler report" reads its results;
# "profiler clean" gives the sources back and takes the DLLs away. The threads and the
# post-mortem fixtures, cross-compiled, count exactly and report the routines.
#   windows_profile_e2e.sh win64|win32 BIN_DIR SOURCE_DIR PREFIX_DIR
set -uo pipefail
. "$3/tests/windows/windows_test_setup.sh"

# "unit;class;method calls" of every result line of run 1, sorted: what must agree between builds.
counts() { awk -F';' '{ r = $1; sub(/^[+-]/, "", r) } r == 1 { print $2 ";" $3 ";" $4 " " $6 }' "$1" | sort; }
# Calls of "unit;class;method" in run 1.
calls() { counts "$1" | awk -v key="$2" '$1 == key { print $2 }'; }

# --- PROFILE-ME: the same instrumented sources built for Linux and for Windows --------------------
for build in linux windows; do
  mkdir -p "$WORK/$build"
  cp "$SRC/examples/profile-me/"{ProfileMe.dpr,Numbers.pas,Sorters.pas} "$WORK/$build/"
done
cd "$WORK/windows" || exit 1
"$PROFILER" profile ProfileMe.dpr --target "$WINE_TARGET" > profile.log 2>&1 || { cat profile.log; exit 1; }
for f in Chronolib.dll Eichlib.dll Steuerlib.dll tempograf-control.exe; do
  [ -f "$f" ] || fail "$f not copied beside the program"
  cmp -s "$f" "$BIN/$WINE_TARGET/$f" || fail "$f is not the $WINE_TARGET build"
done
[ -e libchronolib.so ] && fail "the Linux runtime was copied for a Windows target"
line="$("$PROFILER" options ProfileMe.dpr --fpc --target "$WINE_TARGET" 2> options.err)" \
  || { cat options.err; exit 1; }
expect_has "fpc line" "$line" "-T$WINE_TARGET"
eval "$line" > build.log 2>&1 || { tail -20 build.log; exit 1; }
[ -f ProfileMe.exe ] || { tail -5 build.log; fail "no ProfileMe.exe"; exit 1; }
wine ProfileMe.exe bubble 300 > run.out 2> run.err
expect_eq "ProfileMe.exe exit code" "$?" "0"
expect_has "ProfileMe.exe output" "$(cat run.out)" "bubble sort of 300 numbers"
expect_eq "ProfileMe.exe stderr" "$(tr -d '\r' < run.err)" ""
[ -s ProfileMe.txt ] || fail "no ProfileMe.txt"
for ext in tx2 tx3 nev; do [ -f "ProfileMe.$ext" ] || fail "no ProfileMe.$ext"; done

cd "$WORK/linux" || exit 1
"$PROFILER" profile ProfileMe.dpr > profile.log 2>&1 || { cat profile.log; exit 1; }
eval "$("$PROFILER" options ProfileMe.dpr --fpc)" > build.log 2>&1 || { tail -20 build.log; exit 1; }
./ProfileMe bubble 300 > run.out 2> run.err || fail "the Linux build failed: $(cat run.err)"
[ -n "$(counts ProfileMe.txt)" ] || fail "no counts in the Linux results"
expect_eq "call counts, Windows = Linux" "$(counts "$WORK/windows/ProfileMe.txt")" "$(counts ProfileMe.txt)"

cd "$WORK/windows" || exit 1
report="$("$PROFILER" report ProfileMe.txt --table details 2>&1)"
expect_eq "report exit code" "$?" "0"
expect_has "report of the Windows results" "$report" "BubbleSort"
"$PROFILER" clean ProfileMe.dpr > clean.log 2>&1 || fail "clean: $(tail -3 clean.log)"
for f in ProfileMe.dpr Numbers.pas Sorters.pas; do
  cmp -s "$f" "$SRC/examples/profile-me/$f" || fail "$f not given back by clean"
done
for f in Chronolib.dll Eichlib.dll Steuerlib.dll tempograf-control.exe Chronint.pas; do
  [ -e "$f" ] && fail "clean left $f"
done

# --- calling contexts: the DLL's tree holds the same paths and calls as the Linux runtime's ------
for build in linux windows; do
  mkdir -p "$WORK/contexts-$build"
  cp "$SRC/examples/profile-me/"{ProfileMe.dpr,Numbers.pas,Sorters.pas} "$WORK/contexts-$build/"
done
cd "$WORK/contexts-windows" || exit 1
"$PROFILER" profile ProfileMe.dpr --target "$WINE_TARGET" --calling-contexts > profile.log 2>&1 \
  || { cat profile.log; exit 1; }
eval "$("$PROFILER" options ProfileMe.dpr --fpc --target "$WINE_TARGET")" > build.log 2>&1 || { tail -20 build.log; exit 1; }
wine ProfileMe.exe quick 300 > run.out 2> run.err
expect_eq "ProfileMe.exe with contexts exit code" "$?" "0"
[ -s ProfileMe.cct ] || fail "no ProfileMe.cct from the Windows build"
cd "$WORK/contexts-linux" || exit 1
"$PROFILER" profile ProfileMe.dpr --calling-contexts > profile.log 2>&1 || { cat profile.log; exit 1; }
eval "$("$PROFILER" options ProfileMe.dpr --fpc)" > build.log 2>&1 || { tail -20 build.log; exit 1; }
./ProfileMe quick 300 > run.out 2> run.err || fail "the Linux build with contexts failed: $(cat run.err)"
for build in linux windows; do
  (cd "$WORK/contexts-$build" && "$PROFILER" report ProfileMe.txt --folded paths.folded --folded-calls > report.log 2>&1) \
    || fail "folded paths of the $build build: $(cat "$WORK/contexts-$build/report.log")"
done
[ -n "$(grep Quick "$WORK/contexts-linux/paths.folded")" ] || fail "no QuickSort path in the Linux build's folded paths"
expect_eq "calls per calling context, Windows = Linux" "$(sort "$WORK/contexts-windows/paths.folded")" \
  "$(sort "$WORK/contexts-linux/paths.folded")"

# --- the fixtures with their measuring statements, cross-compiled ------------------------------------
mkdir "$WORK/threads"
cp "$SRC/tests/runtime/fixtures/threads/"* "$WORK/threads/"
if cross_build "$WORK/threads" Workers.dpr; then
  cd "$WORK/threads" || exit 1
  for mode in 1 0; do
    sed -i "s/^MAINTHREADONLY=.*/MAINTHREADONLY=$mode/" profile.ini
    wine Workers.exe > run.out 2> run.err
    expect_eq "Workers.exe (main thread only $mode) exit code" "$?" "0"
    if [ "$mode" = 0 ]; then
      expect_eq "Spin calls, four threads and the main thread" "$(calls Workers.txt 'Workers;---;Spin')" "900"
      expect_eq "Execute calls" "$(calls Workers.txt 'Workers;TWorker;Execute')" "4"
    else
      expect_eq "Spin calls, main thread only" "$(calls Workers.txt 'Workers;---;Spin')" "100"
      expect_eq "no Execute in main-thread-only mode" "$(calls Workers.txt 'Workers;TWorker;Execute')" ""
    fi
    expect_eq "MainWork calls" "$(calls Workers.txt 'Workers;---;MainWork')" "1"
  done
fi

mkdir "$WORK/postmortem"
cp "$SRC/tests/runtime/fixtures/postmortem/"* "$WORK/postmortem/"
if cross_build "$WORK/postmortem" Crash.dpr; then
  cd "$WORK/postmortem" || exit 1
  wine Crash.exe > run.out 2> run.err
  expect_eq "Crash.exe exit code" "$?" "70"
  expect_has "Crash.exe message" "$(cat run.err)" "Tempograf: Stopping because of EXCEPTION Exception: broken record 42 See "
  expect_has "Crash.exe message names the report" "$(cat run.err)" "\\postmortem\\Crash.pmr"
  expect_eq "post-mortem report" "$(cat Crash.pmr)" "$(printf 'Post Mortem Review\r\n\r\n Call stack :\r\n   CrashUnit-Level1\r\n   CrashUnit-Level2\r\n   CrashUnit-Level3\r\n\r\n Exception Exception: broken record 42 in :\r\n   CrashUnit-Level3\r\n\r\n\r')"
  [ -e Crash.txt ] && fail "post-mortem mode wrote result files"
fi

echo "windows $WINE_TARGET: $failures failure(s)"
[ "$failures" -eq 0 ]
