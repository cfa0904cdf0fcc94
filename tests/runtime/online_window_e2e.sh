#!/usr/bin/env bash
# The online operation window of an LCL program, end to end under Xvfb: the Lazarus project is
# instrumented (activation by API call and the window, on top), built as "profiler options
# --fpc" says, and run with German texts and a stored position. The program starts inactive;
# its timer clicks the window's buttons (start, write, stop, write), then the test steers the
# window through "profiler control" (start, write, stop). Three runs hold the exact calls of
# their intervals; the window's last position is kept in profile.ini.
# Usage: online_window_e2e.sh BIN_DIR SOURCE_DIR
set -uo pipefail
BIN="$1"
SRC="$2"
PROFILER="$BIN/profiler"
if [ ! -d /usr/lib/lazarus/default/lcl ] || ! command -v xvfb-run > /dev/null; then
  echo "Lazarus LCL or xvfb not installed (skipped)"
  exit 0
fi
WORK="$(mktemp -d /tmp/tempograf-window-XXXXXX)"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
cleanup() {
  if [ "$failures" -eq 0 ]; then rm -rf "$WORK"; else echo "kept: $WORK"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" == "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_has() { [[ "$2" == *"$3"* ]] || fail "$1: '$3' not in: $2"; }

# In a ThreadSanitizer tree the testee takes that tree's runtime libraries and runs with the
# sanitizer's runtime preloaded (the variables come from the test registration; unset elsewhere).
use_testee_libs() { [ -n "${TEMPOGRAF_TESTEE_LIBS:-}" ] && cp "$TEMPOGRAF_TESTEE_LIBS"/lib{chronolib,eichlib,steuerlib}.so "$1/"; true; }
testee_env=(${TEMPOGRAF_TESTEE_PRELOAD:+"LD_PRELOAD=$TEMPOGRAF_TESTEE_PRELOAD"}
  ${TEMPOGRAF_TESTEE_TSAN_OPTIONS:+"TSAN_OPTIONS=$TEMPOGRAF_TESTEE_TSAN_OPTIONS"})

cp "$SRC/tests/runtime/fixtures/online-window/"* "$WORK/"
cd "$WORK" || exit 1
"$PROFILER" profile onlinework.lpr --activation api --on-top --online-window > profile.log 2>&1 \
  || { cat profile.log; exit 1; }
command="$("$PROFILER" options onlinework.lpr --fpc | head -1)"
eval "$command" > build.log 2>&1 || { tail -20 build.log; exit 1; }
cd bin || exit 1
use_testee_libs .
sed -i 's/^LANGUAGE=.*/LANGUAGE=DEUTSCH/; s/^SCREEN-X=.*/SCREEN-X=123/; s/^SCREEN-Y=.*/SCREEN-Y=77/' profile.ini

# xvfb-run passes no XDG_RUNTIME_DIR on: hand it over explicitly.
timeout 120 xvfb-run -a env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "${testee_env[@]}" ./onlinework > run.out 2> run.err &
RUNNER=$!
wait_for() {
  for _ in $(seq 1 3000); do
    [ -e "$1" ] && return 0
    kill -0 "$RUNNER" 2>/dev/null || break
    sleep 0.02
  done
  fail "the program did not reach $1: $(cat run.out run.err)"
  return 1
}
control() { "$PROFILER" control onlinework "$@" 2>&1; }

if wait_for step1; then
  expect_eq "window as opened" "$(cat step0)" \
    'window "Tempograf - Online-Bedienung" at 123 77 on top True, Messung angehalten'
  expect_eq "stopped by its button" "$(cat step1)" "Messung angehalten"
  status="$(control status)"
  expect_has "status" "$status" "online window: open"
  expect_has "status" "$status" "runs written: 2"
  expect_has "start through the window" "$(control start)" "measurement started, by the online window"
  if wait_for step2; then
    expect_has "write through the window" "$(control write)" "results written (run 3), by the online window"
    expect_has "stop through the window" "$(control stop)" "measurement stopped, by the online window"
    wait_for step3
  fi
fi
wait "$RUNNER"
expect_eq "exit code" "$?" "0"
expect_eq "stderr" "$(cat run.err)" ""

# Calls of Work in run RUN of the .txt file.
work() { awk -F';' -v run="$1" '{ r = $1; sub(/^[+-]/, "", r) } r == run && $2 == "scriptform" && $4 == "Work" { print $6 }' onlinework.txt; }
expect_eq "run 1 (window: start .. write)" "$(work 1)" "3"
expect_eq "run 2 (write .. stop, write)" "$(work 2)" "4"
expect_eq "run 3 (control: start .. write)" "$(work 3)" "6"
expect_eq "run 4 (write .. stop, the end)" "$(work 4)" ""
expect_eq "position kept" "$(grep -E '^SCREEN-[XY]=' profile.ini | tr -d '\r' | tr '\n' ' ')" "SCREEN-X=150 SCREEN-Y=90 "

cd "$WORK" && "$PROFILER" clean onlinework.lpr > clean.log 2>&1 || fail "clean: $(tail -3 clean.log)"
for f in onlinework.lpr scriptform.pas; do
  cmp -s "$f" "$SRC/tests/runtime/fixtures/online-window/$f" || fail "$f not restored"
done

echo "online window: $failures failure(s)"
[ "$failures" -eq 0 ]
