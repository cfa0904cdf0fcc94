#!/usr/bin/env bash
# What a run's times are worth, end to end on a small Free Pascal program: instrumented, built
# with fpc, run; its ".txq" line gives the correction and the calibration's spread, and the
# report's header says the correction's share of the total and marks exactly the methods whose
# own time lies within calls x spread. Then the same program runs pinned to one processor beside
# a busy sibling on it: the run's console line (on a terminal), its ".txq" line and the report
# warn of the wait.
# Cleaning gives the sources back.
# Usage: run_quality_e2e.sh BIN_DIR
set -uo pipefail
BIN="$(cd "$1" && pwd)"
PROFILER="$BIN/profiler"
WORK="$(mktemp -d /tmp/tempograf-quality-XXXXXX)"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
busy=""
cleanup() {
  [ -n "$busy" ] && kill "$busy" 2>/dev/null && wait "$busy" 2>/dev/null
  if [ "$failures" -eq 0 ]; then rm -rf "$WORK"; else echo "kept: $WORK"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" == "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_has() { [[ "$2" == *"$3"* ]] || fail "$1: '$3' not in: $2"; }

mkdir -p "$WORK/p/units"
cd "$WORK/p" || exit 1
cat > Quality.dpr <<'PAS'
program Quality;
{$APPTYPE CONSOLE}
uses
  SysUtils;

var
  Total: Int64;

procedure Leaf(I: Integer);
begin
  Total := Total + I;
end;

procedure Sum(I: Integer);
var
  K: Integer;
begin
  for K := 1 to 40 do
    Total := Total xor (Total shl 1 + K + I);
  Leaf(I);
end;

procedure Work;
var
  I: Integer;
begin
  for I := 1 to 3000000 do
    Sum(I);
end;

begin
  Work;
  WriteLn(Total);
end.
PAS
cp Quality.dpr original.dpr
"$PROFILER" profile Quality.dpr --no-threads > profile.log 2>&1 || fail "profile: $(cat profile.log)"
fpc -Mdelphi -dPROFILE -FUunits Quality.dpr > build.log 2>&1 || { fail "build: $(tail -5 build.log)"; exit 1; }

# field VALUE of KEY in the .txq line of RUN
txq() { sed -n "s/^$1;.*$2=\([0-9]*\).*/\1/p" Quality.txq; }

./Quality > run.out 2> run.err || fail "run 1 exit code"
[ "$(grep -c '^1;' Quality.txq)" -eq 1 ] || fail "no quality line for run 1: $(cat Quality.txq)"
calls=$(txq 1 CALLS)
correction=$(txq 1 CORRECTION)
spread=$(txq 1 SPREAD)
# Every call of the result lines: Work once, Sum and Leaf 3,000,000 times each.
expect_eq "calls" "$calls" 6000001
[ "${correction:-0}" -gt 0 ] || fail "no correction per call: $(cat Quality.txq)"
[ "${spread:-0}" -gt 0 ] || fail "no calibration spread: $(cat Quality.txq)"
report="$("$PROFILER" report Quality.txt 2>report.err)" || fail "report: $(cat report.err)"
# The share the report states, from the run's own figures: calls x correction of the total
# measured plus that.
total=$(awk -F';' '{ s += $10 } END { print s }' Quality.txt)
share=$(awk -v c="$calls" -v k="$correction" -v t="$total" 'BEGIN { x = c * k; printf "%.2f", x * 100 / (t + x) }')
expect_has "correction share" "$(sed -n 2p <<< "$report")" "Correction: $share % of the total, reliable from"
expect_has "advice" "$report" "(deactivate shorter routines)"
expect_has "legend" "$report" "[~] own time within its own uncertainty"
# Marked are exactly the methods whose own time is at most calls x spread.
want=$(awk -F';' -v u="$spread" '$10 <= $6 * u { print $4 }' Quality.txt | sort | tr '\n' ' ')
got=$(grep -F '[~]' <<< "$report" | grep -v '^\[~\]' | awk '{ print $4 }' | sort | tr '\n' ' ')
expect_eq "marked methods" "$got" "$want"
# The same in German.
expect_has "German" "$("$PROFILER" report Quality.txt --language DEUTSCH 2>/dev/null)" "Korrektur: ${share/./,} % der Gesamtzeit"

# Without a terminal (captured output) there is no console line for the wait.
expect_eq "no console line in captured output" "$(grep -c 'for a processor' run.err)" 0

# A busy sibling on the one processor the program may use: the program waits for it. The
# program runs on a terminal (script), where its wait line is for whoever watches.
cpu=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')
mkfifo started
# The sibling has a session of its own, as the program under script has: the scheduler shares a
# processor between sessions first, and the test's session has many processes running elsewhere
# (the other tests), which would leave its sibling only a sliver of the shared processor.
setsid taskset -c "$cpu" sh -c 'echo $$ > started; while :; do :; done' < /dev/null > /dev/null 2>&1 &
# The sibling says it runs and who it is (the read blocks until it has written).
read -r busy < started
[[ "$busy" =~ ^[0-9]+$ ]] || fail "busy sibling did not start: '$busy'"
script -qec "taskset -c $cpu ./Quality" /dev/null > run.tty < /dev/null || fail "run 2 exit code"
kill "$busy"; wait "$busy" 2>/dev/null; busy=""
expect_has "console line" "$(tr -d '\r' < run.tty)" "Tempograf: Run 1: the measured program waited "
expect_has "console line" "$(tr -d '\r' < run.tty)" "for a processor while other programs ran; its times include that wait"
wait_max=$(txq 1 WAITMAX)
wall=$(txq 1 WALL)
# Sharing its processor for the whole run, the program waits far more than the 5 % (and the
# 10 ms) that are worth a warning.
[ $((wait_max * 20)) -gt "$wall" ] && [ "$wait_max" -ge 10000000 ] ||
  fail "wait ${wait_max} ns is not above 5 % of ${wall} ns and 10 ms"
report="$("$PROFILER" report Quality.txt 2>/dev/null)"
pct=$(awk -v w="$wait_max" -v t="$wall" 'BEGIN { printf "%.2f", w * 100 / t }')
expect_has "report wait" "$report" "Waited for a processor: $pct % of the run (the times include it)"
expect_has "report wait in the status line" "$(tail -1 <<< "$report")" "Waited for a processor: $pct %"

"$PROFILER" clean Quality.dpr > clean.log 2>&1 || fail "clean: $(cat clean.log)"
cmp -s Quality.dpr original.dpr || fail "the cleaned source differs from the original"

[ "$failures" -eq 0 ] && echo "run quality e2e: all passed"
exit $((failures > 0))
