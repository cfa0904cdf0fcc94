#!/usr/bin/env bash
# manual_options.sh BIN_DIR SOURCE_DIR: the user's manual (README.md) names every command and
# option that the programs' own help offers: each "profiler COMMAND", each --option of
# "profiler COMMAND --help", of "setup --help" and of "taktmess --help", and each ./build.sh
# command. Prints one line per missing name and exits 1 when there is one.
set -uo pipefail
BIN="${1:?usage: manual_options.sh BIN_DIR SOURCE_DIR}"
SRC="${2:?usage: manual_options.sh BIN_DIR SOURCE_DIR}"
README="$SRC/README.md"
export QT_QPA_PLATFORM=offscreen
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TEMPOGRAF_REGISTRY="$scratch/registry.reg" XDG_RUNTIME_DIR="$scratch"

missing=0
need() { # need TEXT WHERE: README holds TEXT in backticks or in a usage line
  if ! grep -qF -- "$1" "$README"; then
    echo "README.md lacks $1 ($2)"
    missing=$((missing + 1))
  fi
}
# options_of FILE: the --options a help text offers (--no-FLAG stands for its flag).
options_of() { grep -oE '(^|[^a-z-])--[a-z][a-z0-9-]*' "$1" | grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' | sort -u; }

"$BIN/profiler" --help > "$scratch/profiler.txt" || { echo "profiler --help failed"; exit 1; }
commands="$(sed -n '/^commands:/,$p' "$scratch/profiler.txt" | awk '$1 !~ /^--/ && NF > 1 {print $1}' | tail -n +2)"
[ -n "$commands" ] || { echo "profiler --help lists no commands"; exit 1; }
for c in $commands; do
  need "profiler $c" "a command of profiler --help"
  "$BIN/profiler" "$c" --help > "$scratch/$c.txt" || { echo "profiler $c --help failed"; missing=$((missing + 1)); continue; }
  for o in $(options_of "$scratch/$c.txt"); do
    [ "$o" = "--help" ] && continue
    need "$o" "profiler $c --help"
  done
done
for program in setup taktmess; do
  "$BIN/$program" --help > "$scratch/$program.txt" || { echo "$program --help failed"; missing=$((missing + 1)); continue; }
  for o in $(options_of "$scratch/$program.txt"); do
    [ "$o" = "--help" ] && continue
    need "$o" "$program --help"
  done
done
need "setup install" "setup --help"
need "setup uninstall" "setup --help"
usage="$(grep -oE 'usage: \./build\.sh [a-z0-9|-]+' "$SRC/build.sh" | head -n1 | sed 's/.* //')"
[ -n "$usage" ] || { echo "build.sh has no usage line"; exit 1; }
for c in ${usage//|/ }; do
  need "./build.sh $c" "build.sh's usage"
done

if [ "$missing" -gt 0 ]; then
  echo "$missing name(s) of the programs' help missing from README.md"
  exit 1
fi
echo "README.md names every command and option of the programs' help"
