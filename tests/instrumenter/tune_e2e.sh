#!/usr/bin/env bash
# "profiler tune" end to end on a small Free Pascal program whose short routines sit three deep:
# each pass leaves out what the run before listed, until a run lists nothing new. The build and
# run commands are run once per pass, as typed (quotes and ";" reach the shell unchanged); a
# failing build stops the workflow; --passes bounds it.
# Usage: tune_e2e.sh BIN_DIR
set -uo pipefail
BIN="$(cd "$1" && pwd)"
PROFILER="$BIN/profiler"
WORK="$(mktemp -d /tmp/tempograf-tune-XXXXXX)"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
cleanup() { if [ "$failures" -eq 0 ]; then rm -rf "$WORK"; else echo "kept: $WORK"; fi; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" == "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_has() { [[ "$2" == *"$3"* ]] || fail "$1: '$3' not in: $2"; }

project() { # DIR: the program, fresh
  mkdir -p "$1/units"
  cat > "$1/Tune.dpr" <<'PAS'
program Tune;
{$APPTYPE CONSOLE}
uses
  SysUtils;

var
  Total: Int64;

procedure Leaf(I: Integer);
begin
  Total := Total + I;
end;

procedure Mid(I: Integer);
begin
  Leaf(I);
  Leaf(I + 1);
end;

procedure Top(I: Integer);
begin
  Mid(I);
  Mid(I + 2);
end;

procedure Work;
var
  I: Integer;
begin
  for I := 1 to 20000 do
    Top(I);
end;

begin
  Work;
  WriteLn(Total);
end.
PAS
}

BUILD='echo "b;1" >> builds.txt && fpc -Mdelphi -dPROFILE -FUunits Tune.dpr > build.log 2>&1'
RUN="echo 'r;\"x\"' >> runs.txt; ./Tune > run.out"

# The whole workflow.
project "$WORK/a"
cd "$WORK/a" || exit 1
out="$("$PROFILER" tune Tune.dpr --no-threads --build "$BUILD" --run "$RUN" 2>tune.err)"
rc=$?
echo "$out"
expect_eq "exit code" "$rc" 0
passes=$(grep -c '^pass ' <<< "$out")
[ "$passes" -ge 2 ] || fail "fewer than two passes: $out"
expect_has "end" "$out" "The last run listed nothing new"
# The commands ran once per pass, exactly as typed.
expect_eq "builds" "$(sort -u builds.txt)" 'b;1'
expect_eq "build count" "$(wc -l < builds.txt)" "$passes"
expect_eq "runs" "$(sort -u runs.txt)" 'r;"x"'
expect_eq "run count" "$(wc -l < runs.txt)" "$passes"
# Leaf is listed at once; each pass leaves out more and measures fewer calls; the last lists none.
grep -q 'Leaf' Tune.swo || fail "Leaf not in Tune.swo: $(cat Tune.swo)"
left=$(sed -n 's/^pass [0-9]*: [0-9]* routines instrumented, \([0-9]*\) left out.*/\1/p' <<< "$out" | tr '\n' ' ')
calls=$(sed -n 's/.*left out; \([0-9]*\) calls measured.*/\1/p' <<< "$out" | tr '\n' ' ')
read -r -a L <<< "$left"
read -r -a C <<< "$calls"
expect_eq "first pass leaves nothing out" "${L[0]}" 0
for ((k = 1; k < passes; k++)); do
  [ "${L[k]}" -gt "${L[k-1]}" ] || fail "pass $((k + 1)) left out no more than pass $k: $left"
  [ "${C[k]}" -lt "${C[k-1]}" ] || fail "pass $((k + 1)) measured no fewer calls than pass $k: $calls"
done
# Without deactivation the run measures 1 + 20000 * 7 calls plus the main block.
[ "${C[0]}" -ge 140001 ] || fail "first pass calls: ${C[0]}"
expect_eq "listed anew in the last pass" "$(sed -n 's/.* \([0-9]*\) routines listed anew$/\1/p' <<< "$out" | tail -1)" 0
expect_eq "swo entries = left out in the last pass" "$(grep -c . Tune.swo)" "${L[passes-1]}"
# The sources stay instrumented as the last pass built them.
grep -q '{$IFDEF PROFILE}' Tune.dpr || fail "Tune.dpr is not instrumented any more"
expect_eq "program output" "$(cat run.out)" "$(./Tune)"

# --passes bounds the workflow.
project "$WORK/b"
cd "$WORK/b" || exit 1
out="$("$PROFILER" tune Tune.dpr --no-threads --passes 1 --build "$BUILD" --run "$RUN" 2>tune.err)"
expect_eq "--passes 1 exit code" "$?" 0
expect_eq "--passes 1 passes" "$(grep -c '^pass ' <<< "$out")" 1
expect_has "--passes 1 end" "$out" "Stopped after pass 1; the last run still listed new routines"

# A failing build stops at once: no run.
project "$WORK/c"
cd "$WORK/c" || exit 1
"$PROFILER" tune Tune.dpr --build 'exit 3' --run "$RUN" > tune.out 2> tune.err
expect_eq "failed build exit code" "$?" 1
expect_has "failed build message" "$(cat tune.err)" "pass 1: the build command failed (exit code 3)"
[ ! -e runs.txt ] || fail "the run command ran after a failed build"

# A failing run stops too.
"$PROFILER" tune Tune.dpr --build "$BUILD" --run 'false' > tune.out 2> tune.err
expect_eq "failed run exit code" "$?" 1
expect_has "failed run message" "$(cat tune.err)" "pass 1: the run command failed (exit code 1)"

# Usage errors.
"$PROFILER" tune Tune.dpr --build "$BUILD" > /dev/null 2>&1
expect_eq "no --run" "$?" 2
"$PROFILER" tune Tune.dpr --build "$BUILD" --run "$RUN" --passes 0 > /dev/null 2>&1
expect_eq "--passes 0" "$?" 2
"$PROFILER" tune Tune.dpr --build "$BUILD" --run "$RUN" --call-graph > /dev/null 2>&1
expect_eq "--call-graph" "$?" 2

[ "$failures" -eq 0 ] && echo "tune e2e: all passed"
exit $((failures > 0))
