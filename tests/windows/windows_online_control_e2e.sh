#!/usr/bin/env bash
# Online control of a running Windows program under wine: a console program instrumented with
# "profiler profile --target", cross-compiled, started inactive and steered by
# tempograf-control.exe over its named pipe: start, write, stop, write. The result files hold two
# runs with the exact calls of their intervals.
#   windows_online_control_e2e.sh win64|win32 BIN_DIR SOURCE_DIR PREFIX_DIR
set -uo pipefail
. "$3/tests/windows/windows_test_setup.sh"

cp "$SRC/tests/runtime/fixtures/online/"* "$WORK/"
cd "$WORK" || exit 1
"$PROFILER" profile Online.dpr --target "$WINE_TARGET" --activation api --no-online-window > profile.log 2>&1 \
  || { cat profile.log; exit 1; }
line="$("$PROFILER" options Online.dpr --fpc --target "$WINE_TARGET")" || exit 1
eval "$line" > build.log 2>&1 || { tail -20 build.log; exit 1; }

step=0
# Runs COUNT ticks in the program and waits for its answer.
ticks() {
  step=$((step + 1))
  echo "$1" > "go$step.tmp" && mv "go$step.tmp" "go$step"
  for _ in $(seq 1 3000); do
    [ -e "done$step" ] && return 0
    [ "$1" -lt 0 ] && ! kill -0 "$PID" 2>/dev/null && return 0
    sleep 0.01
  done
  fail "no answer to step $step"
}
calls() { awk -F';' -v run="$1" -v key="$2" '{ r = $1; sub(/^[+-]/, "", r) }
  r == run && ($2 ";" $4) == key { print $6 }' Online.txt; }
# A client that hangs fails the check instead of the whole test. Its output goes through a file:
# a wineserver that this client happens to start keeps the client's descriptors open while the
# program runs, so a pipe would never end.
control() {
  timeout 60 "$WINE" "$WORK/tempograf-control.exe" "$@" > "$WORK/control.out" 2>&1
  local status=$?
  tr -d '\r' < "$WORK/control.out"
  return $status
}

wine Online.exe > run.out 2> run.err &
PID=$!
# The pipe is there once the runtime has started: ask until the program answers.
status=""
for _ in $(seq 1 60); do
  status="$(control Online status)" && [[ "$status" == OK* ]] && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.5
done
[[ "$status" == OK* ]] || { fail "the program's control pipe never answered: $status $(cat run.err)"; exit 1; }
expect_has "status at start" "$status" "measurement: inactive"
expect_has "status at start" "$status" "program: Online.exe (process "
pid="$(sed -n 's/^program: Online.exe (process \([0-9]*\))$/\1/p' <<< "$status")"
# Idle clients delay no other: status is answered beside 30 that send nothing, and of 33 the two
# that have waited longest make room (32 connections are held).
case "$WINE_TARGET" in win64) cxx=x86_64-w64-mingw32-g++-posix ;; *) cxx=i686-w64-mingw32-g++-posix ;; esac
"$cxx" -O1 -static -o idle_pipe_clients.exe "$SRC/tests/windows/idle_pipe_clients.cpp" > idle-build.log 2>&1 \
  || fail "idle_pipe_clients does not build: $(cat idle-build.log)"
idle_clients() {
  timeout 60 "$WINE" idle_pipe_clients.exe "$pid" "$1" > idle.out 2>&1
  tr -d '\r' < idle.out
}
idle="$(idle_clients 30)"
expect_has "status beside 30 idle clients" "$idle" "measurement: inactive"
expect_has "30 idle clients held" "$idle" "idle: 30 waiting, 0 told"
idle="$(idle_clients 33)"
expect_has "status beside 33 idle clients" "$idle" "measurement: inactive"
expect_has "33 idle clients" "$idle" 'idle: 31 waiting, 2 told "ERROR no command", 0 gone'
ticks 2                                           # not measured
expect_has "start" "$(control Online start)" "measurement started"
ticks 3
expect_has "status while measuring" "$(control "$pid" status)" "calls so far: 306"
expect_has "write" "$(control "$pid" write)" "results written (run 1)"
ticks 4
expect_has "stop" "$(control Online stop)" "measurement stopped"
ticks 5                                           # not measured
expect_has "second write" "$(control Online write)" "results written (run 2)"
expect_has "write with nothing new" "$(control Online write)" "nothing to write (no call measured since the last run)"
expect_has "status at the end" "$(control Online status)" "runs written: 2"
expect_has "unknown program" "$(control Nothing status; echo "exit $?")" "no measured program Nothing is running"
ticks -1
wait "$PID"
expect_eq "exit code" "$?" "0"
PID=""
expect_eq "stderr" "$(tr -d '\r' < run.err)" ""
expect_eq "runs in the header file" "$(grep -c . Online.tx2)" "2"
expect_eq "run 1 Tick" "$(calls 1 'Ticker;Tick')" "3"
expect_eq "run 1 Square" "$(calls 1 'Ticker;Square')" "300"
expect_eq "run 2 Tick" "$(calls 2 'Ticker;Tick')" "4"
expect_eq "run 2 Square" "$(calls 2 'Ticker;Square')" "400"
expect_has "the pipe is gone with the program" "$(control "$pid" status; echo "exit $?")" "has no control pipe"

# --- writes against a busy program: no call is lost, in both thread modes ---------------------------
# Race.exe calls without a pause (and appends a run of its own every 400 rounds) while writes
# arrive; the calls of all runs add up to those the program counted itself.
mkdir "$WORK/race"
cp "$SRC/tests/runtime/fixtures/onlinerace/"* "$WORK/race/"
# Leaf measures itself as the routines 11 .. 210, all named Leaf.
for n in $(seq 11 210); do printf '%s,Race-Leaf;Race.dpr;19\r\n' "$n"; done >> "$WORK/race/proflst.asc"
if cross_build "$WORK/race" Race.dpr; then
  cd "$WORK/race" || exit 1
  for threads in 0 1; do
    sed -i "s/^THREADS=.*/THREADS=$threads/" profile.ini
    rm -f stop Race.txt Race.tx2
    wine Race.exe 400 200 > run.out 2> run.err &
    PID=$!
    status=""
    for _ in $(seq 1 60); do
      status="$(control Race status)" && [[ "$status" == OK* ]] && break
      kill -0 "$PID" 2>/dev/null || break
      sleep 0.5
    done
    [[ "$status" == *"measurement: active"* ]] \
      || fail "Race.exe (threads $threads) does not answer: $status $(tr -d '\r' < run.err)"
    written=0
    for _ in $(seq 1 20); do
      reply="$(control Race write)"
      if [[ "$reply" =~ ^"OK results written (run "[0-9]+")"$ ]]; then
        written=$((written + 1))
      else
        expect_eq "write to Race.exe (threads $threads)" "$reply" "OK nothing to write (no call measured since the last run)"
      fi
    done
    [ "$written" -gt 0 ] || fail "no write to Race.exe (threads $threads) appended a run"
    touch stop
    wait "$PID"
    expect_eq "Race.exe (threads $threads) exit code" "$?" "0"
    PID=""
    expect_eq "Race.exe (threads $threads) stderr" "$(tr -d '\r' < run.err)" ""
    made="$(tr -d '\r' < run.out)"
    counted="$(awk -F';' '{ c[$4] += $6 } END { printf "Work=%d Step=%d Leaf=%d", c["Work"], c["Step"], c["Leaf"] }' Race.txt)"
    expect_eq "calls of all runs = calls made (threads $threads)" "$counted" "$made"
  done
fi

echo "windows $WINE_TARGET online control: $failures failure(s)"
[ "$failures" -eq 0 ]
