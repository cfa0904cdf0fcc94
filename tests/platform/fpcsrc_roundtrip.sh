#!/usr/bin/env bash
# Whole-tree check of the code-page layer: every file under /usr/share/fpcsrc (Debian package
# fpc-source) read and written back is byte-identical.
#   tests/platform/fpcsrc_roundtrip.sh [BUILD_TREE] [DIR]
# BUILD_TREE defaults to build/ beside the sources (./build.sh build makes it).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TREE="${1:-${TEMPOGRAF_BUILD_DIR:-$ROOT/build}}"
DIR="${2:-/usr/share/fpcsrc}"
cmake --build "$TREE" --target fpcsrc_roundtrip >/dev/null
exec "$TREE/tests/fpcsrc_roundtrip" "$DIR"
