#!/usr/bin/env bash
# Every .pas, .pp and .inc file of Free Pascal's sources through reader, writer and scanner.
#   bench/scanner/fpcsrc-roundtrip.sh BENCH_TREE [SOURCE_TREE]
set -euo pipefail
TREE="$1"
TOOL="$TREE/bench-tools/scanner_fpcsrc_roundtrip"
if [ ! -x "$TOOL" ]; then
  echo "scanner_fpcsrc_roundtrip not built in $TREE" >&2
  exit 1
fi
exec "$TOOL" ${2:+"$2"}
