#!/usr/bin/env bash
# Cost and accuracy of measurement on a large real program: Free Pascal's parser library
# (fcl-passrc from /usr/share/fpcsrc, as shipped) driven by PasParse.dpr over the compiler's
# sources (about 300 files, some 10^8 measured calls with ROUNDS=3). Built four ways and run
# side by side: plain, with gprof (-pg), measured with default options (call graph on), and
# measured after the deactivation workflow (a first run with "deactivate methods consuming
# < 1 us" fills PasParse.swo, instrumenting again with "and do not instrument in future" leaves
# those routines out; DEACT_PASSES times, default 2). Reported: run times and their ratios to
# the plain run, the corrected total (summed net times / clock rate) against the plain run,
# calls and cost per call.
# The runs alternate, RUNS rounds (default 3), medians; pinned to the last processor and, when
# the system allows it, in the real-time scheduling class (the cycle counter also runs while a
# process waits, so on a loaded machine only real-time runs give a fair corrected total).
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

for d in plain gprof default deact; do sources "$WORK/$d"; done
build "$WORK/plain" ""
build "$WORK/gprof" "-pg"
instrument "$WORK/default" ""
build "$WORK/default" "-dPROFILE"
# The deactivation workflow: one run that lists the short routines, then instrumenting again.
instrument "$WORK/deact" "--no-call-graph --deactivate"
build "$WORK/deact" "-dPROFILE"
first_w=(); first_c=()
timed "$WORK/deact" first_w first_c
swo_lines=$(wc -l < "$WORK/deact/PasParse.swo")
first_total=$(corrected "$WORK/deact")
instrument "$WORK/deact" "--no-call-graph --deactivate --deactivate-and-delete"
build "$WORK/deact" "-dPROFILE"
# Each further pass lists the routines that became short leaves once their callees were left
# out (DEACT_PASSES in all, default 2).
for ((pass = 2; pass <= ${DEACT_PASSES:-2}; pass++)); do
  w=(); c=()
  timed "$WORK/deact" w c
  instrument "$WORK/deact" "--no-call-graph --deactivate --deactivate-and-delete"
  build "$WORK/deact" "-dPROFILE"
done
swo_final=$(wc -l < "$WORK/deact/PasParse.swo")
routines_default=$(($(wc -l < "$WORK/default/proflst.asc") - 1))
routines_deact=$(($(wc -l < "$WORK/deact/proflst.asc") - 1))

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); runs: ${RUN[*]}; input: ${INPUT[*]}"
declare -A wall cpu total ncalls
for d in plain gprof default deact; do wall[$d]=""; cpu[$d]=""; total[$d]=""; done
for ((r = 1; r <= ${RUNS:-3}; r++)); do
  for d in plain gprof default deact; do
    w=(); c=()
    timed "$WORK/$d" w c
    wall[$d]+="${w[0]} "; cpu[$d]+="${c[0]} "
    if [ -f "$WORK/$d/PasParse.txt" ]; then total[$d]+="$(corrected "$WORK/$d") "; ncalls[$d]=$(calls "$WORK/$d"); fi
  done
done
med() { printf '%s\n' $1 | median; }
P=$(med "${wall[plain]}")
PC=$(med "${cpu[plain]}")
echo "plain output:    $(cat "$WORK/plain/run.out")"
for d in default deact; do
  cmp -s "$WORK/plain/run.out" "$WORK/$d/run.out" || echo "*** $d output differs: $(cat "$WORK/$d/run.out")"
done
printf '%-34s %9s %7s %9s %7s\n' "build" "wall s" "x plain" "cpu s" "x plain"
for d in plain gprof default deact; do
  W=$(med "${wall[$d]}"); U=$(med "${cpu[$d]}")
  awk -v d="$d" -v w="$W" -v u="$U" -v p="$P" -v pc="$PC" -v n="${routines_default}" -v m="${routines_deact}" 'BEGIN {
    name = d == "plain" ? "plain" : d == "gprof" ? "gprof (-pg)" : d == "default" ? "measured, default options (" n " routines)" : "measured after deactivation (" m ")";
    printf "%-34s %9.2f %7.2f %9.2f %7.2f\n", name, w, w / p, u, u / pc }'
done
for d in default deact; do
  T=$(med "${total[$d]}")
  W=$(med "${wall[$d]}")
  awk -v d="$d" -v t="$T" -v p="$P" -v w="$W" -v n="${ncalls[$d]}" -v runs="${total[$d]}" 'BEGIN {
    printf "%-8s corrected total %.3f s = %+.1f %% against plain (goal %s); %.3g calls, %.0f ns per call added (totals: %s)\n",
      d, t, (t - p) * 100 / p, d == "default" ? "within 15 %" : "within 10 %", n, (w - p) * 1e9 / n, runs }'
done
awk -v w="${first_w[0]}" -v t="$first_total" -v p="$P" -v s="$swo_lines" -v n="$routines_default" -v m="$routines_deact" 'BEGIN {
  printf "deactivating first run: %.2f s (%.2f x plain), corrected total %+.1f %%; %d routines listed in .swo\n",
    w, w / p, (t - p) * 100 / p, s }'
echo "after ${DEACT_PASSES:-2} deactivating passes: $swo_final routines listed in .swo, $routines_deact of $routines_default instrumented"
echo "goals: default options <= 8 x plain, after deactivation <= 2 x plain"
