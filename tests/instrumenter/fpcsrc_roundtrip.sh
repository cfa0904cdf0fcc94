#!/usr/bin/env bash
# Instruments a copy of Free Pascal's own sources with `profiler profile` and cleans it back with
# `profiler clean`, then compares every file with the original: identical, or differing only in
# the lines that instrumentation split (the same text but for whitespace). Long; not a ctest test.
#
#   fpcsrc_roundtrip.sh BIN_DIR [SOURCE_TREE] [WORK_DIR]
#
# BIN_DIR holds the profiler and the runtime files (a build tree's bin/); SOURCE_TREE defaults
# to /usr/share/fpcsrc/3.2.2 (Debian's fpc-source). Prints files, routines, timings and every
# file that does not come back; exit 1 when there is one, or when a directory holding sources was
# in no project. Times are wall-clock seconds; the CPU seconds beside them tell what a loaded
# machine added.
#
# The whole tree holds far more routines than one project may number (64000), so it goes through
# as several projects, each instrumented and cleaned before the next: the tree is cut into pieces
# (each top-level directory; for the directories in SPLIT_DIRS, default "rtl packages", their own
# files and each subdirectory apart), and consecutive pieces share a project while the routine
# headers their files hold stay within BUDGET (default 40000; headers over-count declarations and
# under-count include files read by many units, hence the margin). A project that still reaches
# the limit is cleaned and cut in two; its attempt is timed apart from the round trip.
set -uo pipefail
BIN="$(cd "$1" && pwd)"
SRC="$(cd "${2:-/usr/share/fpcsrc/3.2.2}" && pwd)"
WORK="${3:-$(mktemp -d /tmp/tempograf-fpcsrc-XXXXXX)}"
SPLIT_DIRS="${SPLIT_DIRS:-rtl packages}"
BUDGET="${BUDGET:-40000}"
TREE="$WORK/tree"
export TEMPOGRAF_REGISTRY="$WORK/registry.reg" XDG_RUNTIME_DIR="$WORK"

now() { date +%s.%N; }
add() { awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { printf "%.2f", a + c - b }'; }
source_files() { # DIR MAXDEPTH-ARGS...: the files the run instruments
  local dir="$1"; shift
  find "$dir" "$@" -type f \( -iname '*.pas' -o -iname '*.pp' -o -iname '*.p' -o -iname '*.dpr' -o -iname '*.lpr' \)
}
# Routine headers in a piece's sources and include files: the estimate that groups pieces.
headers() {
  local kind="${1%%:*}" dir="${1#*:}" depth=()
  [ "$kind" = own ] && depth=(-maxdepth 1)
  find "$dir" "${depth[@]}" -type f \( -iname '*.pas' -o -iname '*.pp' -o -iname '*.p' -o -iname '*.inc' \) -print0 |
    xargs -0 -r cat | grep -ciE '^[[:space:]]*(class[[:space:]]+)?(procedure|function|constructor|destructor|operator)[[:space:]]'
}

# cpu_run FILE COMMAND...: runs the command; FILE gets its user + system CPU seconds.
cpu_run() {
  local file="$1" rc; shift
  local TIMEFORMAT='%U %S'
  { time "$@" 2>&3 3>&-; } 3>&2 2> "$file.raw"
  rc=$?
  awk '{ printf "%.2f", $1 + $2 }' "$file.raw" > "$file"
  return $rc
}

mkdir -p "$WORK"
rm -rf "$TREE" "$WORK/projects"
t0=$(now)
cpu_run "$WORK/copy.cpu" cp -r "$SRC" "$TREE"
t1=$(now)
copy_seconds=$(add 0 "$t0" "$t1")

# Pieces: "tree:DIR" (DIR and everything below it) or "own:DIR" (DIR's files only).
cut_dir() { # DIR [SPLIT_NAMES]: DIR's own files, then each subdirectory as a piece, one per line;
            # a subdirectory named in SPLIT_NAMES (relative to the tree) is cut in turn
  local dir="$1" names="${2:-}" sub
  [ -n "$(source_files "$dir" -maxdepth 1 | head -1)" ] && echo "own:$dir"
  while IFS= read -r sub; do
    if [[ " $names " == *" ${sub#"$TREE"/} "* ]]; then
      cut_dir "$sub" "$names"
    elif [ -n "$(source_files "$sub" | head -1)" ]; then
      echo "tree:$sub"
    fi
  done < <(find "$dir" -mindepth 1 -maxdepth 1 -type d | LC_ALL=C sort)
}
mapfile -t pieces < <(cut_dir "$TREE" "$SPLIT_DIRS")

# Projects: '|'-joined pieces, gathered up to the budget.
queue=()
current="" sum=0
for p in "${pieces[@]}"; do
  n=$(headers "$p")
  if [ -n "$current" ] && [ $((sum + n)) -gt "$BUDGET" ]; then
    queue+=("$current"); current="" sum=0
  fi
  current="${current:+$current|}$p"
  sum=$((sum + n))
done
[ -n "$current" ] && queue+=("$current")

# A project over some pieces: a program file and an option file of its own outside the tree,
# whose search path names the pieces' directories, with the symbols Free Pascal defines on Linux
# x86-64.
write_project() { # DIR PIECES
  local dir="$1" piece
  mkdir -p "$dir/out"
  printf 'program roundtrip;\r\nuses SysUtils;\r\nbegin\r\nend.\r\n' > "$dir/roundtrip.dpr"
  {
    printf '[Compiler]\r\nA=8\r\nO=1\r\n'
    printf '[Directories]\r\nOutputDir=%s\r\nConditionals=FPC;UNIX;LINUX;CPUX86_64;CPU64;ENDIAN_LITTLE;VER3;VER3_2;VER3_2_2;FPC_FULLVERSION\r\n' "$dir/out"
    printf 'SearchPath='
    IFS='|' read -r -a list <<< "$2"
    for piece in "${list[@]}"; do
      if [ "${piece%%:*}" = own ]; then
        printf '%s;' "${piece#*:}"
      else
        find "${piece#*:}" -type d | LC_ALL=C sort | tr '\n' ';'
      fi
    done
    printf '\r\n'
  } > "$dir/roundtrip.dof"
}

# The files a log names: "Directory: D" lines, then "   --- NAME" for each file of D.
logged_files() {
  awk '/^Directory: / { dir = substr($0, 12) } /^   --- [^-]/ { print dir substr($0, 8) }' "$1"
}

projects=0 retried=0 files=0 includes=0 routines=0 warnings=0 cleaned=0 bad_runs=0
profile_seconds=0 clean_seconds=0 retry_seconds=0 profile_cpu=0 clean_cpu=0
: > "$WORK/instrumented.txt"
: > "$WORK/searched.txt"
index=0
while [ ${#queue[@]} -gt 0 ]; do
  project="${queue[0]}"
  queue=("${queue[@]:1}")
  index=$((index + 1))
  dir="$WORK/projects/p$index"
  write_project "$dir" "$project"
  t2=$(now)
  cpu_run "$dir/profile.cpu" "$BIN/profiler" profile "$dir/roundtrip.dpr" --ide 1 > "$dir/profile.log" 2>&1
  profile_rc=$?
  t3=$(now)
  cpu_run "$dir/clean.cpu" "$BIN/profiler" clean "$dir/roundtrip.dpr" --ide 1 > "$dir/clean.log" 2>&1
  clean_rc=$?
  t4=$(now)
  IFS='|' read -r -a list <<< "$project"
  if [ "$profile_rc" -ne 0 ] && grep -q 'More than 64000 procedures' "$dir/profile.log"; then
    retry_seconds=$(add "$retry_seconds" "$t2" "$t4")
    retried=$((retried + 1))
    # One directory tree alone is cut into its own files and its subdirectories first.
    [ ${#list[@]} -eq 1 ] && [ "${list[0]%%:*}" = tree ] && mapfile -t list < <(cut_dir "${list[0]#*:}")
    if [ ${#list[@]} -gt 1 ]; then
      half=$((${#list[@]} / 2))
      queue=("$(IFS='|'; echo "${list[*]:0:half}")" "$(IFS='|'; echo "${list[*]:half}")" "${queue[@]}")
      echo "project $index: over the routine limit with ${#list[@]} pieces from ${list[0]#*:}; cut in two"
      continue
    fi
    echo "project $index: OVER THE ROUTINE LIMIT and cannot be cut: ${list[0]#*:}"
    bad_runs=$((bad_runs + 1))
    continue
  fi
  projects=$((projects + 1))
  profile_seconds=$(add "$profile_seconds" "$t2" "$t3")
  clean_seconds=$(add "$clean_seconds" "$t3" "$t4")
  profile_cpu=$(add "$profile_cpu" 0 "$(cat "$dir/profile.cpu")")
  clean_cpu=$(add "$clean_cpu" 0 "$(cat "$dir/clean.cpu")")
  if [ "$profile_rc" -ne 0 ] || [ "$clean_rc" -ne 0 ]; then
    echo "project $index: profile exit code $profile_rc, clean exit code $clean_rc ($dir)"
    bad_runs=$((bad_runs + 1))
  fi
  sed -n 's/^SearchPath=//p' "$dir/roundtrip.dof" | tr -d '\r' | tr ';' '\n' | sed '/^$/d' >> "$WORK/searched.txt"
  logged_files "$dir/profile.log" | grep -v "^$dir/" >> "$WORK/instrumented.txt"
  n_files=$(logged_files "$dir/profile.log" | grep -vc "^$dir/")
  n_routines=$(($(wc -l < "$dir/out/proflst.asc") - 1))
  files=$((files + n_files))
  includes=$((includes + $(grep -c '^   --- ---' "$dir/profile.log")))
  routines=$((routines + n_routines))
  warnings=$((warnings + $(grep -c '^\*\*\*' "$dir/profile.log")))
  cleaned=$((cleaned + $(logged_files "$dir/clean.log" | grep -vc "^$dir/")))
  first="${list[0]#*:}" first="${first#"$TREE"}" first="${first#/}"
  printf 'project %2d: %-34s %3d pieces %5d files changed %6d routines  profile %6.2f s (CPU %s)  clean %6.2f s (CPU %s)\n' \
    "$index" "${first:-.}..." "${#list[@]}" "$n_files" "$n_routines" "$(add 0 "$t2" "$t3")" \
    "$(cat "$dir/profile.cpu")" "$(add 0 "$t3" "$t4")" "$(cat "$dir/clean.cpu")"
done

# Every source file lies in a directory that a project searched: the run reads each file of its
# search path and changes those with routines (units without routine bodies, other programs'
# files and files marked //PROFILE-NO stay as they are).
sort -u "$WORK/instrumented.txt" -o "$WORK/instrumented.txt"
source_files "$TREE" | sort > "$WORK/sources.txt"
sort -u "$WORK/searched.txt" -o "$WORK/searched.txt"
unsearched=$(sed 's|/[^/]*$||' "$WORK/sources.txt" | sort -u | comm -23 - "$WORK/searched.txt" | tee "$WORK/unsearched.txt" | wc -l)
sed 's/^/DIRECTORY IN NO PROJECT: /' "$WORK/unsearched.txt"
sources_total=$(wc -l < "$WORK/sources.txt")
pp_total=$(grep -ci '\.pp$' "$WORK/sources.txt")
pp_changed=$(grep -ci '\.pp$' "$WORK/instrumented.txt")

# Byte compare; files that differ are checked for split lines only.
total_files=$(find "$SRC" -type f | wc -l)
split=0
notback=0
while IFS= read -r rel; do
  if cmp -s <(tr -d ' \t\r\n' < "$SRC/$rel") <(tr -d ' \t\r\n' < "$TREE/$rel"); then
    split=$((split + 1))
    echo "SPLIT LINES ONLY: $rel"
  else
    notback=$((notback + 1))
    echo "NOT BACK: $rel"
  fi
done < <(diff -rq "$SRC" "$TREE" | sed -n "s|^Files $SRC/\(.*\) and $TREE/.* differ\$|\1|p")
missing=$(diff -rq "$SRC" "$TREE" | grep -c "^Only in $SRC")
notback=$((notback + missing))
identical=$((total_files - split - notback))
leftovers=$(find "$TREE" -name '*_SAV' | wc -l)

echo "projects:                    $projects ($retried attempts over the routine limit, cut and run again)"
echo "failed runs:                 $bad_runs"
echo "source files searched:       $sources_total (.pp: $pp_total) in $(wc -l < "$WORK/searched.txt") directories; directories in no project: $unsearched"
echo "source files instrumented:   $files (.pp: $pp_changed), and $includes include-file openings"
echo "routines in proflst.asc:     $routines"
echo "warnings in the profile log: $warnings"
echo "source files cleaned:        $cleaned"
echo "files identical after clean: $identical of $total_files"
echo "files with split lines only: $split"
echo "files not back:              $notback"
echo "backup files left (_SAV):    $leftovers"
echo "copy seconds:                $copy_seconds (CPU $(cat "$WORK/copy.cpu"))"
echo "profile seconds:             $profile_seconds (CPU $profile_cpu)"
echo "clean seconds:               $clean_seconds (CPU $clean_cpu)"
echo "over-limit attempts seconds: $retry_seconds (profile and clean, not in the figures above)"
echo "work directory:              $WORK"
[ "$notback" -eq 0 ] && [ "$leftovers" -eq 0 ] && [ "$bad_runs" -eq 0 ] && [ "$unsearched" -eq 0 ]
