#!/usr/bin/env bash
# Instrumenting and cleaning a copy of Free Pascal's own sources against copying that tree, wall
# and CPU time. Goal: each run takes at most 3 x the copy time (summed over the projects the tree
# is cut into). Uses the round-trip script, which also checks that every file comes back.
# ROUNDS rounds (default 3); prints each round and the medians, with the load average before and
# after: on a shared machine the figures are what the load leaves of them.
#
#   instrument_clean_fpcsrc.sh BENCH_TREE [FPCSRC]
set -uo pipefail
TREE="$1"
SRC="${2:-/usr/share/fpcsrc/3.2.2}"
ROUNDS="${ROUNDS:-3}"
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$SRC" ]; then
  echo "no Free Pascal sources at $SRC (Debian package fpc-source); skipped"
  exit 0
fi
WORK="$(mktemp -d /tmp/tempograf-bench-XXXXXX)"
load() { cut -d' ' -f1-3 /proc/loadavg; }
field() { # FILE NAME: the wall seconds of "NAME seconds: W (CPU C)", then C
  sed -n "s/^$2 seconds: *\([0-9.]*\) (CPU \([0-9.]*\)).*/\1 \2/p" "$1"
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

rc=0
load_before=$(load)
: > "$WORK/rounds.txt"
for round in $(seq 1 "$ROUNDS"); do
  "$HERE/../../tests/instrumenter/fpcsrc_roundtrip.sh" "$TREE/bin" "$SRC" "$WORK/r$round" > "$WORK/roundtrip$round.txt" 2>&1 || rc=1
  if [ "$round" -eq 1 ]; then
    grep -v '^NOT BACK' "$WORK/roundtrip1.txt" | grep -v '^work directory' | grep -v '^SPLIT LINES'
  else
    grep -E '^(failed runs|files not back|backup files left)' "$WORK/roundtrip$round.txt"
  fi
  read -r cw cc < <(field "$WORK/roundtrip$round.txt" copy)
  read -r pw pc < <(field "$WORK/roundtrip$round.txt" profile)
  read -r kw kc < <(field "$WORK/roundtrip$round.txt" clean)
  echo "$cw $cc $pw $pc $kw $kc" >> "$WORK/rounds.txt"
  printf 'round %d: copy %s s (CPU %s)  profile %s s (CPU %s)  clean %s s (CPU %s)  load %s\n' \
    "$round" "$cw" "$cc" "$pw" "$pc" "$kw" "$kc" "$(load)"
  rm -rf "$WORK/r$round"
done
m=()
for col in 1 2 3 4 5 6; do
  m+=("$(awk -v c="$col" '{ print $c }' "$WORK/rounds.txt" | median)")
done
echo "load average (1, 5, 15 min) before: $load_before  after: $(load)"
awk -v cw="${m[0]}" -v cc="${m[1]}" -v pw="${m[2]}" -v pc="${m[3]}" -v kw="${m[4]}" -v kc="${m[5]}" -v n="$ROUNDS" 'BEGIN {
  if (cw <= 0) cw = 0.001
  if (cc <= 0) cc = 0.001
  printf "medians of %d rounds: copy %.2f s (CPU %.2f)  profile %.2f s (CPU %.2f)  clean %.2f s (CPU %.2f)\n", n, cw, cc, pw, pc, kw, kc
  printf "wall against the copy: profile %.1f x, clean %.1f x   CPU against the copy: profile %.1f x, clean %.1f x\n",
         pw / cw, kw / cw, pc / cc, kc / cc
  met = pw <= 3 * cw && kw <= 3 * cw && pc <= 3 * cc && kc <= 3 * cc
  printf "goal (at most 3.0 x the copy, wall and CPU): %s\n", met ? "met" : "MISSED"
}'
rm -rf "$WORK"
exit $rc
