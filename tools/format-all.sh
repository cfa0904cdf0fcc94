#!/usr/bin/env bash
# Applies .clang-format to every C++ file of the product, the tests and the benches (the files git
# tracks, so no build tree), in place. --check lists the files it would change and fails if any.
# Needs clang-format 14 (Debian package clang-format).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FORMAT="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
[ -n "$FORMAT" ] || { echo "format-all.sh: clang-format not found (apt-get install clang-format)" >&2; exit 2; }
cd "$ROOT"
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  changed=0
  for f in "${files[@]}"; do
    if ! "$FORMAT" --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      changed=$((changed + 1))
    fi
  done
  echo "format-all.sh: $changed of ${#files[@]} files would change" >&2
  [ "$changed" -eq 0 ]
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(nproc 2>/dev/null || echo 2)" "$FORMAT" --style=file -i
fi
