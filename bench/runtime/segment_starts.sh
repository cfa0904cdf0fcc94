#!/usr/bin/env bash
# What a measured call's corrected time is worth when routines do work: SegmentStarts.dpr built
# with and without PROFILE, run over a grid of chain lengths (K in the measured routine, G in its
# caller after each call). Per grid point: the unmeasured loop's cycles per call, the measured
# build's summed net time per call, their difference per call, and the uncertainty per call that
# the measured run recorded (SPREAD in its .txq line). Medians of RUNS runs each (default 5), in
# the real-time class when the system allows it; pin the script to one processor (taskset -c N).
# Usage: [RUNS=n] [KS="0 10 50"] [GS="0 10 50"] segment_starts.sh BUILD_TREE
set -euo pipefail
TREE="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$TREE/bin"
WORK="$(mktemp -d /tmp/tempograf-segments-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
CALLS=1000000

source "$HERE/small_program.sh"

build_program "$WORK/plain" SegmentStarts.dpr
build_program "$WORK/measured" SegmentStarts.dpr -dPROFILE
printf '2,SegmentStarts-Body;%s;1\r\n3,SegmentStarts-Work;%s;2\r\n' "$HERE/SegmentStarts.dpr" "$HERE/SegmentStarts.dpr" \
  > "$WORK/routines.asc"
place_runtime "$WORK/measured" "$WORK/routines.asc"
RT=""
if chrt -f 1 true 2>/dev/null; then RT="chrt -f 1"; fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); scheduling: ${RT:-normal}"
printf '%4s %4s %14s %16s %15s %12s\n' K G "plain/call" "measured/call" "difference" "uncertainty"
for k in ${KS:-0 5 10 25 50 100}; do
  for g in ${GS:-0 10 50}; do
    p=$(for ((r = 1; r <= ${RUNS:-5}; r++)); do $RT "$WORK/plain/SegmentStarts" "$k" "$g" "$CALLS" | sed -n 's/^cycles=//p'; done | median)
    s=$(for ((r = 1; r <= ${RUNS:-5}; r++)); do
      (cd "$WORK/measured" && $RT ./SegmentStarts "$k" "$g" "$CALLS" > /dev/null &&
        awk -F';' '{ s += $10 } END { print s }' SegmentStarts.txt)
    done | median)
    u=$(sed -n 's/.*;SPREAD=\([0-9]*\);.*/\1/p' "$WORK/measured/SegmentStarts.txq" | tail -1)
    awk -v k="$k" -v g="$g" -v p="$p" -v s="$s" -v n="$CALLS" -v u="${u:-0}" 'BEGIN {
      printf "%4d %4d %14.1f %16.1f %+10.1f (%+.0f %%) %8s\n", k, g, p / n, s / n, (s - p) / n, (s - p) * 100 / p, "+-" u }'
  done
done
