#!/usr/bin/env bash
# Cost of calling contexts beside the pair mode's, on the call-heavy program (hand-written
# measuring statements) and on the compiler job of fpcsrc_parser.sh (fcl-passrc parsing the
# compiler's sources, instrumented by the profiler). One measured build each, run alternately
# with CALLCONTEXTS=0 (pairs: the call graph) and CALLCONTEXTS=1 in profile.ini, and unmeasured,
# RUNS rounds (default 5). Reported: medians of the cost per measured call of either mode
# (measured minus unmeasured time, over the calls), their ratio (goal <= 1.3), and whether the
# calling contexts' summed calls, net and gross per routine equal the .txt of the same run
# (calls, field 10, average gross field 12).
# Usage: [RUNS=n] [ROUNDS=n] contexts.sh BUILD_TREE
set -euo pipefail
TREE="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$TREE/bin"
FPCSRC="$(ls -d /usr/share/fpcsrc/*/ | head -1)"; FPCSRC="${FPCSRC%/}"
PASSRC="$FPCSRC/packages/fcl-passrc/src"
C="$FPCSRC/compiler"
WORK="$(mktemp -d /tmp/chronolib-contexts-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"
CPU=$(($(nproc) - 1))
RUN=(taskset -c "$CPU")
if chrt -f 1 true 2>/dev/null; then RUN=(chrt -f 1 "${RUN[@]}"); fi
source "$HERE/small_program.sh"
med() { printf '%s\n' $1 | median; }

# "equal" when every routine's sums over the .cct equal its .txt line, else the first difference.
sums_equal() { # base path without extension
  awk -F';' '
    FNR == NR { if ($1 !~ /^#/) { c[$4] += $5; n[$4] += $6; g[$4] += $7 } next }
    { r = $16; sub(/^\+/, "", r); an = n[r] < 0 ? -n[r] : n[r]
      ag = c[r] ? g[r] / c[r] : 0; ag = int((ag < 0 ? -ag : ag) + 0.5)
      if (c[r] != $6 || an != $10 || ag != $12) { print "differs at routine " r ": " c[r] "/" $6 " " an "/" $10 " " ag "/" $12; bad = 1; exit } }
    END { if (!bad) print "equal" }' "$1.cct" "$1.txt"
}
set_contexts() { # dir, 0|1
  sed -i '/^CALLCONTEXTS=/d' "$1/profile.ini"
  printf 'CALLCONTEXTS=%s\r\n' "$2" >> "$1/profile.ini"
}

# compare TITLE PLAIN_DIR MEASURED_DIR BASE MEASURE UNIT SCALE: RUNS rounds of an unmeasured run
# and a measured one in either mode; MEASURE prints a run's time, SCALE turns it into UNIT.
compare() {
  local title=$1 plain=$2 measured=$3 base=$4 measure=$5 unit=$6 scale=$7
  local pair="" ctx="" p m0 m1 calls check nodes
  for ((r = 1; r <= ${RUNS:-5}; r++)); do
    p=$($measure "$plain")
    set_contexts "$measured" 0
    m0=$($measure "$measured")
    calls=$(awk -F';' '{s += $6} END {printf "%.0f", s}' "$measured/$base.txt")
    set_contexts "$measured" 1
    m1=$($measure "$measured")
    check=$(sums_equal "$measured/$base")
    nodes=$(grep -c -v '^#' "$measured/$base.cct")
    pair+="$(awk -v m="$m0" -v p="$p" -v c="$calls" -v k="$scale" 'BEGIN {printf "%.2f", (m - p) * k / c}') "
    ctx+="$(awk -v m="$m1" -v p="$p" -v c="$calls" -v k="$scale" 'BEGIN {printf "%.2f", (m - p) * k / c}') "
  done
  local P X
  P=$(med "$pair"); X=$(med "$ctx")
  echo "$title: $calls measured calls per run, $nodes calling-context nodes"
  echo "  pairs:            $P $unit per call (runs: $pair)"
  echo "  calling contexts: $X $unit per call (runs: $ctx)"
  awk -v p="$P" -v x="$X" 'BEGIN {printf "  ratio:            %.2f (goal <= 1.30)\n", x / p}'
  echo "  sums per routine: $check"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); runs: ${RUN[*]}"

# --- the call-heavy program: cycles of its work, as it prints them ---------------------------
build_program "$WORK/ch-plain" CallHeavy.dpr
build_program "$WORK/ch-measured" CallHeavy.dpr -dPROFILE
place_runtime "$WORK/ch-measured" "$HERE/proflst.asc" CALLGRAPH=1
cycles() { (cd "$1" && "${RUN[@]}" ./CallHeavy) | sed -n 's/^cycles=//p'; }
compare "call-heavy program" "$WORK/ch-plain" "$WORK/ch-measured" CallHeavy cycles cycles 1

# --- the compiler job: wall seconds of fcl-passrc parsing the compiler's sources --------------
INPUT=("${ROUNDS:-1}" "$C" "$C/x86" "$C/x86_64" "$C/systems")
for d in plain measured; do
  mkdir -p "$WORK/pp-$d/units"
  for u in pastree pscanner pparser; do cp "$PASSRC/$u.pp" "$WORK/pp-$d/$u.pas"; done
  cp "$PASSRC/fcl-passrc.inc" "$HERE/PasParse.dpr" "$WORK/pp-$d/"
done
(cd "$WORK/pp-measured" && "$BIN/profiler" profile PasParse.dpr --calling-contexts >instrument.log) || { cat "$WORK/pp-measured/instrument.log"; exit 1; }
for d in plain measured; do
  flags=""; [ "$d" = measured ] && flags="-dPROFILE"
  (cd "$WORK/pp-$d" && fpc -O2 $flags -Fu"$BIN" -Fi"$BIN" -FU"$WORK/pp-$d/units" PasParse.dpr >build.log 2>&1) \
    || { cat "$WORK/pp-$d/build.log"; exit 1; }
done
seconds() { local out; out="$( { TIMEFORMAT='%R'; time (cd "$1" && "${RUN[@]}" ./PasParse "${INPUT[@]}" >run.out); } 2>&1 )"; echo "$out"; }
compare "compiler job" "$WORK/pp-plain" "$WORK/pp-measured" PasParse seconds ns 1e9
