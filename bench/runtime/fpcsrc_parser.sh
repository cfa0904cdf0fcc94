#!/usr/bin/env bash
# Cost and accuracy of measurement on a large real program: Free Pascal's parser library
# (fcl-passrc from /usr/share/fpcsrc, as shipped) driven by PasParse.dpr over the compiler's
# sources (about 300 files, some 10^8 measured calls with ROUNDS=3). Built five ways and run
# side by side: plain, with gprof (-pg), measured with default options (call graph on), and
# measured after the deactivation workflow: a first run with "deactivate methods consuming
# < 1 us" fills PasParse.swo, instrumenting again with "and do not instrument in future" leaves
# those routines out (one pass); further passes leave out the routines that have become short
# leaves, until a run lists nothing new (at most DEACT_PASSES passes, default 8). Reported: run
# times (median and spread) and their ratios to the plain run, the corrected total (summed net
# times / clock rate) against the plain run, calls and cost per call.
# The runs alternate, RUNS rounds (default 3), medians of the ratios to the plain runs around
# them; pinned to the last processor and, when the system allows it, in the real-time
# scheduling class (the cycle counter also runs while a process waits, so on a loaded machine
# only real-time runs give a fair corrected total).
# fcl-passrc's units are .pp files; they are copied as .pas, the names the profiler instruments.
# Usage: [RUNS=n] [ROUNDS=n] [DEACT_PASSES=n] fpcsrc_parser.sh BUILD_TREE
set -euo pipefail
TREE="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$TREE/bin"
FPCSRC="$(ls -d /usr/share/fpcsrc/*/ | head -1)"; FPCSRC="${FPCSRC%/}"
PASSRC="$FPCSRC/packages/fcl-passrc/src"
C="$FPCSRC/compiler"
INPUT=("${ROUNDS:-3}" "$C" "$C/x86" "$C/x86_64" "$C/systems")
WORK="$(mktemp -d /tmp/chronolib-fpcsrc-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"   # the profiler's defaults, not the user's

sources() { # dir
  mkdir -p "$1/units"
  for u in pastree pscanner pparser; do cp "$PASSRC/$u.pp" "$1/$u.pas"; done
  cp "$PASSRC/fcl-passrc.inc" "$HERE/PasParse.dpr" "$1/"
}
build() { # dir, extra fpc options
  (cd "$1" && fpc -O2 $2 -Fu"$BIN" -Fi"$BIN" -FU"$1/units" PasParse.dpr >build.log 2>&1) \
    || { cat "$1/build.log"; exit 1; }
}
instrument() { # dir, profiler options
  (cd "$1" && "$BIN/profiler" profile PasParse.dpr $2 >instrument.log) || { cat "$1/instrument.log"; exit 1; }
}
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
CPU=$(($(nproc) - 1))
RUN=(taskset -c "$CPU")
if chrt -f 1 true 2>/dev/null; then RUN=(chrt -f 1 "${RUN[@]}"); fi
# Wall seconds and processor seconds of one run, appended to the arrays named.
timed() { # dir, wall array, cpu array
  local out
  out="$( { TIMEFORMAT='%R %U %S'; time (cd "$1" && "${RUN[@]}" ./PasParse "${INPUT[@]}" >run.out); } 2>&1 )"
  eval "$2+=($(echo "$out" | cut -d' ' -f1))"
  eval "$3+=($(echo "$out" | awk '{print $2 + $3}'))"
}
# Summed net cycles / clock rate of the last run in a measured directory, in seconds.
corrected() { awk -F';' -v mhz="$(cut -d';' -f2 "$1/PasParse.tx2" | tail -1)" \
  '{s += $10} END {printf "%.3f", s / mhz / 1e6}' "$1/PasParse.txt"; }
calls() { awk -F';' '{s += $6} END {printf "%.0f", s}' "$1/PasParse.txt"; }

BUILDS=(plain gprof default deact1 deact)
for d in plain gprof default deact; do sources "$WORK/$d"; done
build "$WORK/plain" ""
build "$WORK/gprof" "-pg"
instrument "$WORK/default" ""
build "$WORK/default" "-dPROFILE"
# The deactivation workflow: one run that lists the short routines, then instrumenting again.
reinstrument() { instrument "$1" "--no-call-graph --deactivate --deactivate-and-delete"; build "$1" "-dPROFILE"; }
instrument "$WORK/deact" "--no-call-graph --deactivate"
build "$WORK/deact" "-dPROFILE"
first_w=(); first_c=()
timed "$WORK/deact" first_w first_c
swo_lines=$(wc -l < "$WORK/deact/PasParse.swo")
first_total=$(corrected "$WORK/deact")
reinstrument "$WORK/deact"
cp -a "$WORK/deact" "$WORK/deact1"
# Each further pass lists the routines that became short leaves once their callees were left
# out; the workflow ends when a run lists nothing new (at most DEACT_PASSES passes, default 8).
passes=1
while ((passes < ${DEACT_PASSES:-8})); do
  before=$(wc -l < "$WORK/deact/PasParse.swo")
  w=(); c=()
  timed "$WORK/deact" w c
  (($(wc -l < "$WORK/deact/PasParse.swo") > before)) || break
  reinstrument "$WORK/deact"
  passes=$((passes + 1))
done
routines_default=$(($(wc -l < "$WORK/default/proflst.asc") - 1))
declare -A routines swo
for d in deact1 deact; do
  routines[$d]=$(($(wc -l < "$WORK/$d/proflst.asc") - 1))
  swo[$d]=$(wc -l < "$WORK/$d/PasParse.swo")
  # Every measured round starts from the same list: a run appends the routines it finds short,
  # and the next run would switch them off while they are still instrumented.
  cp "$WORK/$d/PasParse.swo" "$WORK/$d/list.swo"
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); runs: ${RUN[*]}; input: ${INPUT[*]}"
# The machine's load moves single runs by up to a third, slowly: each run is compared with the
# plain runs that bracket it (the one that opens its round and the one that opens the next; one
# more plain run closes the last round), so that a drift of the load during a round cancels.
declare -A wall total ncalls ratio dev rw rt
for d in "${BUILDS[@]}"; do wall[$d]=""; total[$d]=""; ratio[$d]=""; dev[$d]=""; done
declare -a plains
for ((r = 1; r <= ${RUNS:-3}; r++)); do
  for d in "${BUILDS[@]}"; do
    [ -f "$WORK/$d/list.swo" ] && cp "$WORK/$d/list.swo" "$WORK/$d/PasParse.swo"
    w=(); c=()
    timed "$WORK/$d" w c
    [ "$d" = plain ] && plains[r]=${w[0]}
    wall[$d]+="${w[0]} "
    rw[$r.$d]=${w[0]}
    if [ -f "$WORK/$d/PasParse.txt" ]; then
      rt[$r.$d]=$(corrected "$WORK/$d")
      total[$d]+="${rt[$r.$d]} "
      ncalls[$d]=$(calls "$WORK/$d")
    fi
  done
done
w=(); c=()
timed "$WORK/plain" w c
plains[r]=${w[0]}
for ((k = 1; k < r; k++)); do
  pw=$(awk -v a="${plains[k]}" -v b="${plains[k + 1]}" 'BEGIN {print (a + b) / 2}')
  for d in "${BUILDS[@]}"; do
    ratio[$d]+="$(awk -v w="${rw[$k.$d]}" -v p="$pw" 'BEGIN {printf "%.3f", w / p}') "
    if [ -n "${rt[$k.$d]:-}" ]; then
      dev[$d]+="$(awk -v t="${rt[$k.$d]}" -v p="$pw" 'BEGIN {printf "%.1f", (t - p) * 100 / p}') "
    fi
  done
done
med() { printf '%s\n' $1 | median; }
spread() { printf '%s\n' $1 | sort -g | awk '{v[NR]=$1} END {printf "%s..%s", v[1], v[NR]}'; }
P=$(med "${wall[plain]}")
echo "plain output:    $(cat "$WORK/plain/run.out")"
for d in default deact1 deact; do
  cmp -s "$WORK/plain/run.out" "$WORK/$d/run.out" || echo "*** $d output differs: $(cat "$WORK/$d/run.out")"
done
name() {
  case $1 in
    plain) echo "plain" ;;
    gprof) echo "gprof (-pg)" ;;
    default) echo "measured, default options ($routines_default routines)" ;;
    deact1) echo "after 1 deactivating pass (${routines[deact1]})" ;;
    deact) echo "after $passes deactivating passes (${routines[deact]})" ;;
  esac
}
printf '%-44s %7s %7s %13s\n' "build (median of $((r - 1)) rounds)" "wall s" "x plain" "(rounds)"
for d in "${BUILDS[@]}"; do
  printf '%-44s %7.2f %7.2f %13s\n' "$(name "$d")" "$(med "${wall[$d]}")" "$(med "${ratio[$d]}")" \
    "$(spread "${ratio[$d]}")"
done
for d in default deact1 deact; do
  awk -v d="$d" -v t="$(med "${total[$d]}")" -v e="$(med "${dev[$d]}")" -v s="$(spread "${dev[$d]}")" \
    -v x="$(med "${ratio[$d]}")" -v p="$P" -v n="${ncalls[$d]}" 'BEGIN {
    printf "%-7s corrected total %.3f s, %+.1f %% against plain (rounds %s %%; goal %s); %.3g calls, %.0f ns per call added\n",
      d, t, e, s, d == "default" ? "within 15 %" : "within 10 %", n, (x - 1) * p * 1e9 / n }'
done
awk -v w="${first_w[0]}" -v t="$first_total" -v p="$P" -v s="$swo_lines" 'BEGIN {
  printf "deactivating first run: %.2f s (%.2f x plain), corrected total %+.1f %%; %d routines listed in .swo\n",
    w, w / p, (t - p) * 100 / p, s }'
echo "deactivation: 1 pass leaves ${swo[deact1]} of $routines_default routines out; after $passes passes ${swo[deact]} are listed and ${routines[deact]} instrumented"
echo "goals: default options <= 8 x plain, after deactivation <= 2 x plain"
