#!/usr/bin/env bash
# Online control end to end: a console program instrumented by "profiler profile", built with
# fpc -dPROFILE, started inactive and steered by "profiler control": start, write, stop, write.
# The result files hold two runs with the exact calls of their intervals, in single-thread and
# in multi-thread mode. Another user cannot reach the program's control socket; --list names a
# stopped program as not answering instead of waiting for it.
# Usage: online_control_e2e.sh BIN_DIR SOURCE_DIR
set -uo pipefail
BIN="$1"
SRC="$2"
PROFILER="$BIN/profiler"
WORK="$(mktemp -d /tmp/tempograf-online-XXXXXX)"
chmod 755 "$WORK"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
PID=""
CREATED_USER=""
cleanup() {
  [ -n "$PID" ] && { kill "$PID"; kill -CONT "$PID"; } 2>/dev/null
  [ -n "$CREATED_USER" ] && userdel "$CREATED_USER" 2>/dev/null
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

cp "$SRC/tests/runtime/fixtures/online/"* "$WORK/"
cd "$WORK" || exit 1
"$PROFILER" profile Online.dpr --activation api --no-threads --no-online-window > profile.log 2>&1 \
  || { cat profile.log; exit 1; }
mkdir units
fpc -Mdelphi -dPROFILE -FUunits Online.dpr > build.log 2>&1 || { tail -20 build.log; exit 1; }
use_testee_libs "$WORK"

step=0
# Runs COUNT ticks in the program and waits for its answer.
ticks() {
  step=$((step + 1))
  echo "$1" > "go$step.tmp" && mv "go$step.tmp" "go$step"
  for _ in $(seq 1 1000); do
    [ -e "done$step" ] && return 0
    [ "$1" -lt 0 ] && ! kill -0 "$PID" 2>/dev/null && return 0
    sleep 0.01
  done
  fail "no answer to step $step"
}

# Calls of "unit;method" in run RUN of the .txt file.
calls() { awk -F';' -v run="$1" -v key="$2" '{ r = $1; sub(/^[+-]/, "", r) }
  r == run && ($2 ";" $4) == key { print $6 }' Online.txt; }

control() { "$PROFILER" control "$@" 2>&1; }

for mode in 0 1; do
  sed -i "s/^THREADS=.*/THREADS=$mode/" profile.ini
  rm -f Online.txt Online.tx2 go* done*
  step=0
  # Stopped later on purpose: the hangup that a stopped member of an orphaned process group gets
  # must not end it.
  (trap '' HUP; exec env "${testee_env[@]}" ./Online) > run.out 2> run.err &
  PID=$!
  for _ in $(seq 1 500); do
    [ -n "$(ls "$XDG_RUNTIME_DIR/tempograf/" 2>/dev/null | grep '\.ctl$')" ] && break
    sleep 0.01
  done
  label="THREADS=$mode"
  status="$(control Online status)"
  expect_has "$label status at start" "$status" "measurement: inactive"
  expect_has "$label status at start" "$status" "program: Online (process $PID)"
  ticks 2                                           # not measured
  expect_has "$label start" "$(control Online start)" "measurement started"
  ticks 3
  # 3 ticks of 1 + 100 calls, the answer with its total, and the wait for the next request.
  expect_has "$label status while measuring" "$(control "$PID" status)" "calls so far: 306"
  expect_has "$label write" "$(control "$PID" write)" "results written (run 1)"
  ticks 4
  expect_has "$label stop" "$(control Online stop)" "measurement stopped"
  ticks 5                                           # not measured
  expect_has "$label second write" "$(control Online write)" "results written (run 2)"
  status="$(control Online status)"
  expect_has "$label status at the end" "$status" "measurement: inactive"
  expect_has "$label status at the end" "$status" "runs written: 2"
  expect_has "$label status at the end" "$status" "result files: $WORK/Online.txt, $WORK/Online.tx2"
  if [ "$mode" = 1 ]; then
    expect_has "$label threads" "$status" "threads: 1 (multi-thread mode)"
    socket="$(ls "$XDG_RUNTIME_DIR"/tempograf/Online."$PID".ctl)"
    expect_eq "socket mode" "$(stat -c %a "$socket")" "600"
    expect_eq "directory mode" "$(stat -c %a "$XDG_RUNTIME_DIR/tempograf")" "700"
    if [ "$(id -u)" = 0 ]; then
      # Another user: the kernel refuses the socket behind the owner-only directory, and the
      # directory itself is not taken for the other user's own.
      other=tgcontrol
      if ! id "$other" > /dev/null 2>&1; then
        useradd --no-create-home --shell /usr/sbin/nologin "$other" && CREATED_USER="$other"
      fi
      out="$(su -s /bin/sh "$other" -c "'$PROFILER' control --socket '$socket' status" 2>&1)"
      code=$?
      expect_eq "other user's exit code" "$code" "1"
      expect_has "other user refused" "$out" "Permission denied"
      out="$(su -s /bin/sh "$other" -c "XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' '$PROFILER' control $PID status" 2>&1)"
      expect_eq "other user's exit code by pid" "$?" "1"
      [[ "$out" != *"measurement"* ]] || fail "other user got an answer: $out"
      # With the directory open to all, the socket's own mode still keeps others out.
      chmod 755 "$XDG_RUNTIME_DIR/tempograf"
      out="$(su -s /bin/sh "$other" -c "'$PROFILER' control --socket '$socket' status" 2>&1)"
      expect_has "other user refused by the socket's mode" "$out" "Permission denied"
      chmod 700 "$XDG_RUNTIME_DIR/tempograf"
    else
      echo "not root: the other-user checks need useradd (skipped)"
    fi
  fi
  expect_eq "$label list" "$(control --list)" "$PID Online"
  if [ "$mode" = 1 ]; then
    # A stopped program keeps its socket but answers nothing: every --list ends and names it,
    # also after its socket's queue has filled up with the earlier calls' connections.
    kill -STOP "$PID"
    for call in 1 2 3 4 5 6 7; do
      listed="$(timeout 60 "$PROFILER" control --list 2> list.err)"
      expect_eq "stopped program: --list $call exit code" "$?" "0"
      expect_eq "stopped program: --list $call" "$listed" ""
      expect_has "stopped program: --list $call" "$(cat list.err)" "Online (process $PID) does not answer"
    done
    kill -CONT "$PID"
    expect_eq "list when it goes on" "$(control --list)" "$PID Online"
  fi
  ticks -1
  wait "$PID"
  expect_eq "$label exit code" "$?" "0"
  PID=""
  expect_eq "$label stderr" "$(cat run.err)" ""
  expect_eq "$label runs in the header file" "$(grep -c . Online.tx2)" "2"
  expect_eq "$label run 1 Tick" "$(calls 1 'Ticker;Tick')" "3"
  expect_eq "$label run 1 Square" "$(calls 1 'Ticker;Square')" "300"
  expect_eq "$label run 2 Tick" "$(calls 2 'Ticker;Tick')" "4"
  expect_eq "$label run 2 Square" "$(calls 2 'Ticker;Square')" "400"
  expect_eq "$label socket removed at the end" "$(ls "$XDG_RUNTIME_DIR/tempograf/" | grep -c '\.ctl$')" "0"
done

# Errors: no such program, several words, an unknown command.
"$PROFILER" control Online status > out.txt 2>&1
expect_eq "no program: exit code" "$?" "1"
expect_has "no program" "$(cat out.txt)" "no program 'Online'"
"$PROFILER" control Online jump > out.txt 2>&1
expect_eq "unknown command: exit code" "$?" "2"

"$PROFILER" clean Online.dpr > clean.log 2>&1 || fail "clean: $(tail -3 clean.log)"
cmp -s Ticker.pas "$SRC/tests/runtime/fixtures/online/Ticker.pas" || fail "Ticker.pas not restored"

echo "online control: $failures failure(s)"
[ "$failures" -eq 0 ]
