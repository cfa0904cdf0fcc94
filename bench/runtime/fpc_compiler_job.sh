#!/usr/bin/env bash
# The Free Pascal compiler as a large measured program: built from /usr/share/fpcsrc as its
# Makefile builds it (fpcmake -Tlinux on a copy of compiler/ with the installed compiler's msg/
# files, then `make compiler`), once plain, once instrumented with default options (every unit
# of compiler/ and the program pp.pas) and once after the deactivation workflow (`profiler
# tune`). The fixed job: the built compiler compiles fcl-passrc's seven units (-B, into an empty
# directory). Reported per build: wall time of the job (median of RUNS rounds, the builds taking
# turns, pinned to one processor), its ratio to the plain job, the corrected total (summed net
# times / clock rate) against the plain job, the calls, the correction's share and the wait for
# a processor that the run recorded, and the load average. For repeatable figures on a shared
# machine, CALLGRIND=1 adds the instruction counts of one plain and one measured job
# (valgrind --tool=callgrind), which do not move with the load.
# pp.pas uses a unit `profile` when the symbol PROFILE is defined (the compiler's own
# profiling); fpc-source ships none, so an empty one goes beside the instrumented copies.
# Usage: [RUNS=n] [CPU=n] [PASSES=n] [CALLGRIND=1] fpc_compiler_job.sh BUILD_TREE
set -euo pipefail
TREE="$(cd "$1" && pwd)"
BIN="$TREE/bin"
FPCSRC="$(ls -d /usr/share/fpcsrc/*/ | head -1)"; FPCSRC="${FPCSRC%/}"
VERSION="$(basename "$FPCSRC")"
MSG="$(dirname "$(find /usr/lib -path "*/fpc/$VERSION/msg/errore.msg" | head -1)")"
UNITS="$(dirname "$(find /usr/lib -path "*/fpc/$VERSION/units/*/rtl/system.ppu" | head -1)")/.."
WORK="$(mktemp -d /tmp/tempograf-fpcjob-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export TEMPOGRAF_REGISTRY="$WORK/registry.reg"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
CPU="${CPU:-$(($(nproc) - 1))}"
PIN=(taskset -c "$CPU")

copy() { # dir
  mkdir -p "$1"
  cp -a "$FPCSRC/compiler" "$1/"
  cp -a "$MSG" "$1/compiler/msg"
  (cd "$1/compiler" && fpcmake -Tlinux > /dev/null && make msg FPC=fpc > msg.log 2>&1)
  printf 'unit profile;\ninterface\nimplementation\nend.\n' > "$1/compiler/profile.pas"
}
build() { # dir, extra options
  (cd "$1/compiler" && make compiler FPC=fpc OPT="$2" > make.log 2>&1) || { tail -20 "$1/compiler/make.log"; exit 1; }
}
JOBSRC="$WORK/job"
mkdir -p "$JOBSRC"
cp "$FPCSRC/packages/fcl-passrc/src/"* "$JOBSRC/"
printf 'program passrcjob;\nuses pastree, pscanner, pparser, pasresolver, passrcutil, paswrite, pastounittest;\nbegin\nend.\n' \
  > "$JOBSRC/passrcjob.pas"
JOB=(-B -n "-Fu$UNITS/rtl" "-Fu$UNITS/rtl-objpas" "-Fu$UNITS/fcl-base" "-FU$WORK/out" -o"$WORK/out/passrcjob" passrcjob.pas)
job() { # compiler: wall seconds of one job
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$JOBSRC" && "${PIN[@]}" "$1" "${JOB[@]}" > "$WORK/job.log" 2>&1) || { cat "$WORK/job.log"; exit 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
# From the last run of a measured compiler: corrected total (s), calls, correction %, wait %.
figures() { # executable
  local base="$1"
  local mhz; mhz=$(cut -d';' -f2 "$base.tx2" | tail -1)
  awk -F';' -v mhz="$mhz" '{ s += $10; n += $6 } END { printf "%.3f %.0f", s / mhz / 1e6, n }' "$base.txt"
  awk -F';' -v mhz="$mhz" -v total="$(awk -F';' '{ s += $10 } END { print s }' "$base.txt")" '{
      for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      c = v["CALLS"] * v["CORRECTION"]
      printf " %.1f %.1f", c * 100 / (total + c), (v["WALL"] > 0 ? v["WAITMAX"] * 100 / v["WALL"] : 0)
    }' <(tail -1 "$base.txq")
}

copy "$WORK/plain"; build "$WORK/plain" ""
copy "$WORK/default"
(cd "$WORK/default/compiler" && "$BIN/profiler" profile pp.pas > profile.log 2>&1) || { cat "$WORK/default/compiler/profile.log"; exit 1; }
build "$WORK/default" "-dPROFILE"
copy "$WORK/tuned"
(cd "$WORK/tuned/compiler" &&
  "$BIN/profiler" tune pp.pas --passes "${PASSES:-8}" \
    --build "make compiler FPC=fpc OPT=-dPROFILE > make.log 2>&1 && cp ppcx64 pp" \
    --run "cd '$JOBSRC' && rm -rf '$WORK/out' && mkdir -p '$WORK/out' && ${PIN[*]} '$WORK/tuned/compiler/pp' ${JOB[*]} > /dev/null" \
    > tune.log 2> tune.err) || { cat "$WORK/tuned/compiler/tune.err"; exit 1; }
routines() { grep -c . "$1/compiler/proflst.asc" || true; }
# The tuned build deactivates what its runs list: each round starts from the list tuning ended
# with, so that every round measures the same build.
cp "$WORK/tuned/compiler/pp.swo" "$WORK/tuned.swo"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); pinned to processor $CPU"
sed 's/^/tune: /' "$WORK/tuned/compiler/tune.log"
declare -A wall total calls share waited ratio
BUILDS=(plain default tuned)
# The program file is pp.pas; its Makefile names the compiler ppcx64 (the tuning runs it as pp,
# the name the workflow finds its results under).
declare -A EXE=([plain]="$WORK/plain/compiler/ppcx64" [default]="$WORK/default/compiler/ppcx64" [tuned]="$WORK/tuned/compiler/pp")
for ((r = 1; r <= ${RUNS:-5}; r++)); do
  for d in "${BUILDS[@]}"; do
    [ "$d" = tuned ] && cp "$WORK/tuned.swo" "$WORK/tuned/compiler/pp.swo"
    w=$(job "${EXE[$d]}")
    wall[$d]+="$w "
    [ "$d" = plain ] && p=$w
    if [ "$d" != plain ]; then
      read -r t n s wt <<< "$(figures "${EXE[$d]}")"
      total[$d]+="$(awk -v t="$t" -v p="$p" 'BEGIN { printf "%.1f", (t - p) * 100 / p }') "
      ratio[$d]+="$(awk -v w="$w" -v p="$p" 'BEGIN { printf "%.2f", w / p }') "
      calls[$d]=$n; share[$d]+="$s "; waited[$d]+="$wt "
    fi
  done
done
med() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
range() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { printf "%s..%s", v[1], v[NR] }'; }
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %8s %8s %14s %12s %12s %10s %10s\n' build "job s" "x plain" "(rounds)" "corr. total" "(rounds)" calls "corr. %"
printf '%-10s %8s\n' plain "$(med "${wall[plain]}")"
for d in default tuned; do
  printf '%-10s %8s %8s %14s %+11s%% %12s %10s %10s   waited %s %%\n' "$d ($(routines "$WORK/$d"))" \
    "$(med "${wall[$d]}")" "$(med "${ratio[$d]}")" "$(range "${ratio[$d]}")" "$(med "${total[$d]}")" \
    "$(range "${total[$d]}")" "${calls[$d]}" "$(med "${share[$d]}")" "$(med "${waited[$d]}")"
done
echo "goals (quiet machine): default <= 8 x plain, corrected total within 25 % (default) and 10 % (tuned)"
if [ "${CALLGRIND:-0}" = 1 ]; then
  # The smaller job (pscanner alone) under cachegrind: instructions, cache misses and branch
  # mispredictions of the plain and the measured compiler, per measured call.
  SMALL=(-B -n "-Fu$UNITS/rtl" "-Fu$UNITS/rtl-objpas" "-Fu$UNITS/fcl-base" "-FU$WORK/out" pscanner.pp)
  declare -A ev
  for d in plain default; do
    rm -rf "$WORK/out"; mkdir -p "$WORK/out"
    (cd "$JOBSRC" && valgrind --tool=cachegrind --cache-sim=yes --branch-sim=yes --cachegrind-out-file=/dev/null \
      "${EXE[$d]}" "${SMALL[@]}" > /dev/null 2> "$WORK/cg.$d.log") || { tail -5 "$WORK/cg.$d.log"; exit 1; }
    ev[$d]=$(awk '/I +refs:/ {gsub(",", "", $4); i = $4} /I1 +misses:/ {gsub(",", "", $4); i1 = $4}
      /D1 +misses:/ {gsub(",", "", $4); d1 = $4} /Mispredicts:/ {gsub(",", "", $3); gsub(",", "", $5); gsub(",", "", $8); m = $3; c = $5; x = $8}
      END {print i, i1, d1, c, x}' "$WORK/cg.$d.log")
  done
  n=$(awk -F';' '{ s += $6 } END { print s }' "${EXE[default]}.txt")
  read -r pi pi1 pd1 pc px <<< "${ev[plain]}"
  read -r mi mi1 md1 mc mx <<< "${ev[default]}"
  echo "cachegrind, pscanner alone: $n measured calls; per call the measured compiler adds"
  awk -v n="$n" -v a="$pi $pi1 $pd1 $pc $px" -v b="$mi $mi1 $md1 $mc $mx" 'BEGIN {
    split(a, p, " "); split(b, m, " ")
    printf "  %.0f instructions, %.2f I1 misses, %.2f D1 misses, %.2f conditional and %.2f indirect mispredictions\n",
      (m[1] - p[1]) / n, (m[2] - p[2]) / n, (m[3] - p[3]) / n, (m[4] - p[4]) / n, (m[5] - p[5]) / n }'
fi
