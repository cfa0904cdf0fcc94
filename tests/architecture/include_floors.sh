#!/usr/bin/env bash
# include_floors.sh SOURCE_ROOT: checks that every quoted include in the product's sources names a
# file of the including room's own floor or a floor below it. Prints one line per offending
# include ("FILE:LINE: includes PATH (ROOM, floor N) from floor M") and exits 1 when there is one.
set -uo pipefail
root="$(cd "${1:?usage: include_floors.sh SOURCE_ROOT}" && pwd)"

# Rooms and their floors, from the ground; a path belongs to the longest prefix that matches.
# taktmess/ and guide/ are programs of their own that build on the lower floors.
ROOMS=(
  "platform 0"
  "formats 1" "profiler/common 1"
  "profiler/project 2" "profiler/viewer 2" "runtime 2"
  "profiler/instrumenter 3" "setup 3"
  "profiler/shell 4"
  "profiler/cli 5" "taktmess 5" "guide 5"
)
# Where the build finds "a/b.h" after the including file's own directory.
INCLUDE_ROOTS=(platform/include formats/include profiler runtime setup .)

# room_of PATH: prints "ROOM FLOOR" for a path relative to the root, nothing outside the rooms.
room_of() {
  local path="$1" best="" floor="" entry prefix
  for entry in "${ROOMS[@]}"; do
    prefix="${entry% *}"
    if [[ "$path" == "$prefix"/* && ${#prefix} -gt ${#best} ]]; then
      best="$prefix"; floor="${entry#* }"
    fi
  done
  [ -n "$best" ] && echo "$best $floor"
}

# resolve DIR INCLUDE: prints the included file relative to the root, as the compiler finds it.
resolve() {
  local dir="$1" name="$2" base
  if [ -f "$root/$dir/$name" ]; then
    realpath -m --relative-to="$root" "$root/$dir/$name"; return
  fi
  for base in "${INCLUDE_ROOTS[@]}"; do
    if [ -f "$root/$base/$name" ]; then
      realpath -m --relative-to="$root" "$root/$base/$name"; return
    fi
  done
  # Generated at build time (platform/version.h): it lives where its name says.
  case "$name" in
    platform/*) echo "platform/include/$name" ;;
  esac
}

faults=0
checked=0
declare -a prefixes=()
for entry in "${ROOMS[@]}"; do prefixes+=("$root/${entry% *}"); done
while IFS= read -r -d '' file; do
  rel="${file#"$root"/}"
  read -r room floor <<<"$(room_of "$rel")"
  dir="$(dirname "$rel")"
  while IFS=: read -r line name; do
    checked=$((checked + 1))
    target="$(resolve "$dir" "$name")"
    if [ -z "$target" ]; then
      echo "$rel:$line: includes \"$name\", which is no file of the sources"
      faults=$((faults + 1)); continue
    fi
    read -r troom tfloor <<<"$(room_of "$target")"
    if [ -z "${troom:-}" ]; then
      echo "$rel:$line: includes $target, which lies outside the floors (from $room, floor $floor)"
      faults=$((faults + 1))
    elif [ "$tfloor" -gt "$floor" ]; then
      echo "$rel:$line: includes $target ($troom, floor $tfloor) from $room, floor $floor"
      faults=$((faults + 1))
    fi
    troom=""
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/' || true)
done < <(find "${prefixes[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) -print0 2>/dev/null)

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) reach above their floor or outside the floors"
  exit 1
fi
echo "every include stays on its floor or below ($checked includes)"
