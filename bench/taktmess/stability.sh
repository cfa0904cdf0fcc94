#!/usr/bin/env bash
# Consecutive runs of the speed-index tool on one computer: each index against the one before it.
# Goal: within 5 %. Usage: stability.sh TREE (the tree whose bin/ holds taktmess); RUNS=n runs.
set -euo pipefail
TREE="$1"
RUNS="${RUNS:-6}"
prev=0
worst=0
for ((i = 1; i <= RUNS; i++)); do
  index="$("$TREE/bin/taktmess" | sed -n 's/^Speed index: //p')"
  if ((prev > 0)); then
    diff=$(( index > prev ? index - prev : prev - index ))
    pct=$(( 1000 * diff / prev ))
    ((pct > worst)) && worst=$pct
    printf 'run %d: %d (%d.%d %% from the run before)\n' "$i" "$index" $((pct / 10)) $((pct % 10))
  else
    printf 'run %d: %d\n' "$i" "$index"
  fi
  prev=$index
done
printf 'largest step between consecutive runs: %d.%d %% (goal: at most 5 %%)\n' $((worst / 10)) $((worst % 10))
