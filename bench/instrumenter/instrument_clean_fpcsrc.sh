#!/usr/bin/env bash
# Instrumenting and cleaning a copy of Free Pascal's own sources against copying that tree.
# Goal: each run takes at most 3 x the copy time (summed over the projects the tree is cut
# into). Uses the round-trip script, which also checks that every file comes back.
#
#   instrument_clean_fpcsrc.sh BENCH_TREE [FPCSRC]
set -uo pipefail
TREE="$1"
SRC="${2:-/usr/share/fpcsrc/3.2.2}"
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$SRC" ]; then
  echo "no Free Pascal sources at $SRC (Debian package fpc-source); skipped"
  exit 0
fi
WORK="$(mktemp -d /tmp/tempograf-bench-XXXXXX)"
"$HERE/../../tests/instrumenter/fpcsrc_roundtrip.sh" "$TREE/bin" "$SRC" "$WORK" > "$WORK/roundtrip.txt" 2>&1
rc=$?
grep -v '^NOT BACK' "$WORK/roundtrip.txt" | grep -v '^work directory'
copy=$(awk -F': *' '/^copy seconds/ {print $2}' "$WORK/roundtrip.txt")
profile=$(awk -F': *' '/^profile seconds/ {print $2}' "$WORK/roundtrip.txt")
clean=$(awk -F': *' '/^clean seconds/ {print $2}' "$WORK/roundtrip.txt")
profile_cpu=$(sed -n 's/^profile seconds.*(CPU \(.*\))$/\1/p' "$WORK/roundtrip.txt")
clean_cpu=$(sed -n 's/^clean seconds.*(CPU \(.*\))$/\1/p' "$WORK/roundtrip.txt")
awk -v c="$copy" -v p="$profile" -v k="$clean" -v pc="$profile_cpu" -v kc="$clean_cpu" 'BEGIN {
  if (c <= 0) c = 0.001
  printf "profile / copy: %.1f x   clean / copy: %.1f x   (goal: at most 3.0 x each) %s\n",
         p / c, k / c, (p <= 3 * c && k <= 3 * c) ? "goal met" : "GOAL MISSED"
  printf "CPU seconds against the copy: profile %.1f x, clean %.1f x\n", pc / c, kc / c
}'
rm -rf "$WORK"
exit $rc
