# Sourced by the Windows test scripts with their arguments (TARGET BIN_DIR SOURCE_DIR PREFIX_DIR):
# wine's environment, a work directory of their own with its own registry store, the checks
# and the clean-up (the work directory stays when a check failed; a program left in PID is ended).
WINE_TARGET="$1"
BIN="$2"
SRC="$3"
WINE_PREFIX_DIR="$4"
. "$SRC/tests/windows/wine_env.sh"
PROFILER="$BIN/profiler"
WORK="$(mktemp -d /tmp/tempograf-windows-XXXXXX)"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
PID=""
KEEPER=""
# The wineserver of the prefix ends a few seconds after its last program has; a program started
# in that moment finds the ending server and exits at once ("a wine server seems to be running,
# but I cannot connect to it"). A program of ours that runs for the whole test keeps the server:
# cmd.exe, reading commands from a pipe that only this script holds, ends when the script does.
# Until it has answered it may itself have met an ending server: then it is started again.
keep_wineserver() {
  local attempt
  for attempt in 1 2 3 4 5; do
    rm -f "$WORK/keeper.out"
    exec {KEEPER_FD}> >(exec "$WINE" cmd /q /k "echo keeper ready" > "$WORK/keeper.out" 2>&1)
    KEEPER=$!
    for _ in $(seq 1 1200); do
      grep -q "keeper ready" "$WORK/keeper.out" 2>/dev/null && return 0
      kill -0 "$KEEPER" 2>/dev/null || break
      sleep 0.05
    done
    exec {KEEPER_FD}>&-
    kill "$KEEPER" 2>/dev/null
    wait "$KEEPER" 2>/dev/null
    KEEPER=""
  done
  echo "FAIL: wine does not start: $(cat "$WORK/keeper.out" 2>/dev/null)"
  exit 1
}
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  if [ -n "$KEEPER" ]; then exec {KEEPER_FD}>&-; kill "$KEEPER" 2>/dev/null; fi
  if [ "$failures" -eq 0 ]; then rm -rf "$WORK"; else echo "kept: $WORK"; fi
}
trap cleanup EXIT
keep_wineserver
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" == "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_has() { [[ "$2" == *"$3"* ]] || fail "$1: '$3' not in: $2"; }
# cross_build DIR PROGRAM: a fixture with its measuring statements written in, cross-compiled with
# the compiler and units of the fpc line in $line (from "profiler options --fpc --target"), the
# target's DLLs beside it.
cross_build() {
  (cd "$1" && mkdir -p units && cp "$BIN/$WINE_TARGET/"*.dll . \
    && eval "$(echo "$line" | sed 's| -dPROFILE .*| -dPROFILE|')" -Mdelphi -Fu"$BIN" -Fi"$BIN" -FUunits "$2" \
      > build.log 2>&1) || { tail -20 "$1/build.log"; fail "$2 does not cross-compile"; return 1; }
}
