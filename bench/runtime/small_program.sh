# Sourced by the benches that build one small Free Pascal program of this folder plain and
# measured (its measuring statements written in by hand), with BIN the product's bin directory.

# build_program DIR PROGRAM [FPC OPTIONS...]: PROGRAM (a file of this folder) compiled in DIR
# with -Mdelphi -O1, the interface unit from BIN; the build log on failure, and the bench ends.
build_program() {
  local dir="$1" program="$2"
  shift 2
  mkdir -p "$dir/units"
  cp "$(dirname "${BASH_SOURCE[0]}")/$program" "$dir/"
  (cd "$dir" && fpc -Mdelphi -O1 "$@" -Fu"$BIN" -Fi"$BIN" -FU"$dir/units" "$program" > build.log 2>&1) \
    || { cat "$dir/build.log"; exit 1; }
}

# place_runtime DIR PROFLST [PROFILE.INI KEY=VALUE...]: the runtime libraries, the routine list
# and a profile.ini (single-thread mode) beside a measured build.
place_runtime() {
  local dir="$1" list="$2"
  shift 2
  cp "$list" "$dir/proflst.asc"
  cp "$BIN"/libchronolib.so "$BIN"/libeichlib.so "$BIN"/libsteuerlib.so "$dir/"
  { printf '[PROFILER]\r\nPROFDATE=2\r\nTHREADS=0\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } > "$dir/profile.ini"
}

# The median of the numbers on stdin, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
