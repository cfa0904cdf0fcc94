#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy beside this folder) over every C++ source of the product in a
# configured build tree: profiler/, runtime/, platform/, setup/, taktmess/ (not the tests).
# Usage: tools/tidy.sh BUILD_TREE [FILE...]   (FILE...: only these). Exit code 1 on any finding.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TREE="$(cd "${1:?usage: tools/tidy.sh BUILD_TREE [FILE...]}" && pwd)"
shift
TIDY="${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}"
[ -n "$TIDY" ] || { echo "tidy.sh: clang-tidy not found (apt-get install clang-tidy)" >&2; exit 2; }
[ -f "$TREE/compile_commands.json" ] || { echo "tidy.sh: no compile_commands.json in $TREE" >&2; exit 2; }
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(python3 - "$TREE/compile_commands.json" "$ROOT" <<'PY'
import json, sys
root = sys.argv[2].rstrip("/") + "/"
dirs = [root + d + "/" for d in ("profiler", "runtime", "platform", "setup", "taktmess")]
names = {e["file"] for e in json.load(open(sys.argv[1]))}
for f in sorted(names):
    if any(f.startswith(d) for d in dirs) and "/build/" not in f[len(root):]:
        print(f)
PY
)
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" | xargs -d '\n' -n 4 -P "$(nproc 2>/dev/null || echo 2)" \
  "$TIDY" -p "$TREE" --quiet > "$log" 2>&1 || status=1
grep -E "(warning|error): " "$log" | sort -u || true
if [ "$status" -ne 0 ]; then
  echo "tidy.sh: findings in ${#files[@]} files checked" >&2
  exit 1
fi
echo "tidy.sh: ${#files[@]} files, no findings"
