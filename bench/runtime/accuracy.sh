#!/usr/bin/env bash
# Accuracy of the corrected times: a call-heavy Free Pascal program built with and without
# PROFILE. The summed net time of the measured build is compared with the cycles the
# unmeasured build needs for the same work (goal: within 5 %), and the net average of an empty
# instrumented routine with 0 (goal: within 2 cycles). RUNS runs each (default 9); medians are
# reported.
# The cycle counter also runs while the process waits for a processor, so on a loaded machine
# every routine is charged with other processes' time: the runs use the real-time scheduling
# class when the system allows it (chrt), and the load average is printed with the figures.
# The counter ticks at a fixed rate whatever the core's clock does, and work on the sibling
# hardware thread slows either build by up to a third from run to run: on a busy machine only
# the medians of many runs mean anything. Pin the script to one processor (taskset -c N) so
# that both builds run where the calibration ran.
# The deviation is also given per measured call, beside the uncertainty per call that the run
# itself recorded (SPREAD in its .txq line): a deviation within it is what the run promised.
# Usage: [RUNS=n] accuracy.sh BUILD_TREE
set -euo pipefail
TREE="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$TREE/bin"
WORK="$(mktemp -d /tmp/chronolib-accuracy-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

source "$HERE/small_program.sh"

build_program "$WORK/plain" CallHeavy.dpr
build_program "$WORK/measured" CallHeavy.dpr -dPROFILE
place_runtime "$WORK/measured" "$HERE/proflst.asc"

RT=""
if chrt -f 1 true 2>/dev/null; then RT="chrt -f 1"; fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); scheduling: ${RT:-normal}"

plain=(); summed=(); empty=()
for ((run = 1; run <= ${RUNS:-9}; run++)); do
  plain+=("$($RT "$WORK/plain/CallHeavy" | sed -n 's/^cycles=//p')")
  (cd "$WORK/measured" && $RT ./CallHeavy >/dev/null)
  # Field 10 is a routine's net time in cycles, field 6 its calls, field 4 its name.
  summed+=("$(awk -F';' '{s += $10} END {print s}' "$WORK/measured/CallHeavy.txt")")
  empty+=("$(awk -F';' '$4 == "Nop" {printf "%.3f", $10 / $6}' "$WORK/measured/CallHeavy.txt")")
done
P=$(printf '%s\n' "${plain[@]}" | median)
S=$(printf '%s\n' "${summed[@]}" | median)
E=$(printf '%s\n' "${empty[@]}" | median)
echo "unmeasured run:            $P cycles (runs: ${plain[*]})"
echo "summed net, measured run:  $S cycles (runs: ${summed[*]})"
awk -v p="$P" -v s="$S" 'BEGIN {printf "deviation:                 %+.2f %% (goal within +-5 %%)\n", (s - p) * 100 / p}'
calls=$(awk -F';' '{n += $6} END {print n}' "$WORK/measured/CallHeavy.txt")
spread=$(sed -n 's/.*;SPREAD=\([0-9]*\);.*/\1/p' "$WORK/measured/CallHeavy.txq" | tail -1)
awk -v p="$P" -v s="$S" -v n="$calls" -v u="${spread:-0}" 'BEGIN {
  printf "per measured call:         %+.1f cycles over %d calls (the run'"'"'s own uncertainty: +-%d per call)\n", (s - p) / n, n, u }'
echo "empty routine, net/call:   $E cycles (goal within +-2; runs: ${empty[*]})"
echo "result lines of the last measured run:"
cat "$WORK/measured/CallHeavy.txt"
