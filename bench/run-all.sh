#!/usr/bin/env bash
# Runs every benchmark program of a bench tree, then every bench/*/*.sh script with the tree.
set -uo pipefail
TREE="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
status=0
for b in "$TREE"/benchmarks/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
for s in "$HERE"/*/*.sh; do
  [ -x "$s" ] || continue
  echo "== $(basename "$(dirname "$s")")/$(basename "$s")"
  "$s" "$TREE" || status=1
done
exit $status
