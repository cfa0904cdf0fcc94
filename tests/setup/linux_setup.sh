#!/bin/bash
# setup as a Free Pascal or Lazarus user meets it on Linux, run as a real process over a
# temporary prefix:
#  1. Neither Delphi nor Lazarus: "setup install" installs the program, its files and the desktop
#     entry, skips the IDE steps and ends with exit code 0; the removal gives the prefix back.
#  1b. The Windows runtime beside setup (a build with MinGW-w64) is installed and recorded, a run of
#     the installed profiler for win64 copies it, the removal takes it; setup from a directory
#     without it installs as before and the installed profiler says the DLLs are missing.
#  2. Lazarus installed but never started (no ~/.lazarus): the configuration is made as Lazarus's
#     first start makes it, with the Tempograf tool in it, read back by Lazarus's own code; the
#     removal takes both out again.
#  3. A running profiler, or a Lazarus of this home: setup shows the start note and stops before it
#     copies anything; with --yes it goes on. A reinstall whose copy fails leaves CREATE.LOG as it was, and the removal
#     still takes out the whole installation.
#  0. Each form's --help goes to stdout and does nothing; a usage error exits 2.
set -euo pipefail
BIN="${TEMPOGRAF_BIN_DIR:?}"
SRC="${TEMPOGRAF_SOURCE_DIR:?}"
P="$(mktemp -d /tmp/tempograf-linux-setup-XXXXXX)"
profiler_pid=""
lazarus_pid=""
cleanup() {
  [ -z "$profiler_pid" ] || kill "$profiler_pid" 2>/dev/null || true
  [ -z "$lazarus_pid" ] || kill "$lazarus_pid" 2>/dev/null || true
  rm -rf "$P"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$2" "$1" || { echo "--- $1:"; cat "$1"; fail "$1 lacks: $2"; }; }
# Waits until process $1 runs the program named $2 (it has been started, not yet exec'd maybe).
wait_comm() {
  for _ in $(seq 1 600); do
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.05
  done
  fail "process $1 never ran $2"
}
lacks() { ! grep -qF -- "$2" "$1" || { echo "--- $1:"; cat "$1"; fail "$1 has: $2"; }; }

export HOME="$P/home" XDG_DATA_HOME="$P/share" XDG_RUNTIME_DIR="$P/run" TEMPOGRAF_REGISTRY="$P/registry.reg"
mkdir -p "$HOME" "$P/share/applications" "$P/run" "$P/probe/phome" "$P/nolazarus" "$P/lazbin"
chmod 700 "$P/run"
printf '#!/bin/sh\nexit 0\n' > "$P/lazbin/lazarus-ide" # Lazarus as setup finds it
chmod 755 "$P/lazbin/lazarus-ide"
printf 'REGEDIT4\n\n' > "$TEMPOGRAF_REGISTRY"
chmod 600 "$TEMPOGRAF_REGISTRY"
touch "$TEMPOGRAF_REGISTRY.lock" && chmod 600 "$TEMPOGRAF_REGISTRY.lock"
. "$SRC/tests/setup/prefix.sh" # snapshot
snapshot > "$P/probe/before.txt"
I="$P/Tempograf"

# 0. The help of each form goes to stdout with exit code 0 and does nothing; a usage error is
#    named on stderr with the usage, exit code 2.
for args in "--help" "-h" "install --help" "install --dir $I -h" "uninstall --help" "uninstall --dir $I --help"; do
  rc=0
  # shellcheck disable=SC2086 # the arguments are split as a shell would split them
  PATH="$P/nolazarus" "$BIN/setup" $args > "$P/probe/help.out" 2> "$P/probe/help.err" || rc=$?
  [ "$rc" = 0 ] || { cat "$P/probe/help.err"; fail "setup $args: exit $rc"; }
  head -n1 "$P/probe/help.out" | grep -q '^usage: setup ' || { cat "$P/probe/help.out"; fail "setup $args: no usage on stdout"; }
  expect "$P/probe/help.out" "uninstall options:"
  [ ! -s "$P/probe/help.err" ] || { cat "$P/probe/help.err"; fail "setup $args wrote to stderr"; }
  [ ! -e "$I" ] || fail "setup $args made $I"
done
for args in "install --bogus" "install --dir" "uninstall --yes"; do
  rc=0
  # shellcheck disable=SC2086
  PATH="$P/nolazarus" "$BIN/setup" $args > "$P/probe/usage.out" 2> "$P/probe/usage.err" || rc=$?
  [ "$rc" = 2 ] || { cat "$P/probe/usage.err"; fail "setup $args: exit $rc, expected 2"; }
  head -n1 "$P/probe/usage.err" | grep -q "^setup: unknown or incomplete option '${args#* }'" ||
    { cat "$P/probe/usage.err"; fail "setup $args: the fault is not named"; }
  expect "$P/probe/usage.err" "usage: setup "
  [ ! -s "$P/probe/usage.out" ] || fail "setup $args wrote to stdout"
done

# 1. No Delphi in the registry store, no Lazarus in PATH.
rc=0
PATH="$P/nolazarus" "$BIN/setup" install --dir "$I" --examples-dir "$I/examples" --language ENGLISH \
  > "$P/probe/plain.log" 2> "$P/probe/plain.err" || rc=$?
[ "$rc" = 0 ] || { cat "$P/probe/plain.log" "$P/probe/plain.err"; fail "setup install without any IDE: exit $rc"; }
for f in profiler setup taktmess libchronolib.so Chronint.pas DEUTSCH.LAN CREATE.LOG profiler.cfi \
         examples/PROFILE-ME/ProfileMe.dpr; do
  [ -f "$I/$f" ] || fail "not installed without an IDE: $f"
done
expect "$P/share/applications/tempograf-profiler.desktop" "Exec=\"$I/profiler\" %f"
expect "$P/probe/plain.log" "Installation finished"
lacks "$P/probe/plain.log" "Delphi"
lacks "$P/probe/plain.log" "Lazarus"
[ ! -s "$P/probe/plain.err" ] || { cat "$P/probe/plain.err"; fail "setup without an IDE reported errors"; }
[ ! -e "$HOME/.lazarus" ] || fail "a Lazarus configuration was made without Lazarus"
# The Windows runtime of a build with MinGW-w64 comes along, recorded for the removal, and the
# installed profiler takes a Windows program's DLLs from there.
windows_runtime="Chronolib.dll Eichlib.dll Steuerlib.dll tempograf-control.exe"
for t in win64 win32; do
  if [ ! -d "$BIN/$t" ]; then
    echo "note: this build has no $t runtime (MinGW-w64 missing): its installation is not checked"
    continue
  fi
  for f in $windows_runtime; do
    cmp -s "$BIN/$t/$f" "$I/$t/$f" || fail "$t/$f not installed"
    grep -qxF "$I/$t/$f"$'\r' "$I/CREATE.LOG" || { cat -A "$I/CREATE.LOG"; fail "$t/$f not in CREATE.LOG"; }
  done
  grep -qxF "$I/$t/*.*"$'\r' "$I/CREATE.LOG" || { cat -A "$I/CREATE.LOG"; fail "the $t directory is not in CREATE.LOG"; }
done
mkdir -p "$P/probe/app"
printf 'program App;\nuses Work;\nbegin\n  Run;\nend.\n' > "$P/probe/app/App.dpr"
printf 'unit Work;\ninterface\nprocedure Run;\nimplementation\nprocedure Run;\nbegin\nend;\nend.\n' \
  > "$P/probe/app/Work.pas"
if [ -d "$BIN/win64" ]; then
  "$I/profiler" profile "$P/probe/app/App.dpr" --ide 5 --target win64 > "$P/probe/app.log" 2>&1 ||
    { cat "$P/probe/app.log"; fail "the installed profiler did not profile for win64"; }
  for f in $windows_runtime; do
    cmp -s "$I/win64/$f" "$P/probe/app/$f" || { cat "$P/probe/app.log"; fail "the run did not copy the installed win64/$f"; }
  done
fi
"$I/setup" uninstall > "$P/probe/plain-uninstall.log" || { cat "$P/probe/plain-uninstall.log"; fail "setup uninstall"; }
[ ! -e "$I" ] || { ls -laR "$I"; fail "installation directory left"; }

# A build without the Windows runtime: setup from a directory that lacks win64/ and win32/
# installs as before, and the installed profiler says that the DLLs are missing.
S="$P/probe/bare-setup"
mkdir -p "$S"
find "$BIN" -maxdepth 1 -type f -exec cp -p {} "$S/" \;
PATH="$P/nolazarus" "$S/setup" install --dir "$I" --no-examples --language ENGLISH > "$P/probe/bare.log" 2>&1 ||
  { cat "$P/probe/bare.log"; fail "setup install without the Windows runtime"; }
[ -f "$I/profiler" ] && [ -f "$I/libchronolib.so" ] || fail "setup without the Windows runtime installed too little"
[ ! -e "$I/win64" ] && [ ! -e "$I/win32" ] || fail "a Windows runtime directory was made without one to copy"
lacks "$P/probe/bare.log" "win64"
lacks "$I/CREATE.LOG" "$I/win64"
lacks "$I/CREATE.LOG" "$I/win32"
rc=0
"$I/profiler" profile "$P/probe/app/App.dpr" --ide 5 --target win64 > "$P/probe/bare-app.log" 2>&1 || rc=$?
[ "$rc" = 1 ] || { cat "$P/probe/bare-app.log"; fail "profiling for win64 without its DLLs: exit $rc"; }
expect "$P/probe/bare-app.log" "Windows runtime not built: $I/win64/Chronolib.dll"
"$I/setup" uninstall > "$P/probe/bare-uninstall.log" || { cat "$P/probe/bare-uninstall.log"; fail "setup uninstall"; }
[ ! -e "$I" ] || { ls -laR "$I"; fail "installation directory left"; }

# 2. Lazarus in PATH, started never: no configuration directory yet.
PATH="$P/lazbin" "$BIN/setup" install --dir "$I" --no-examples --language ENGLISH > "$P/probe/laz.log" 2>&1 ||
  { cat "$P/probe/laz.log"; fail "setup install with Lazarus never started"; }
L="$HOME/.lazarus/environmentoptions.xml"
[ -f "$L" ] || { cat "$P/probe/laz.log"; fail "no Lazarus configuration made"; }
expect "$P/probe/laz.log" "Lazarus configuration created as at Lazarus's first start: $L"
expect "$P/probe/laz.log" "Tempograf added to the Lazarus external tools in $L"
expect "$I/profiler.cfi" "LAZARUS=$P/lazbin/lazarus-ide"
# What Lazarus copies at its first start: the secondary configuration's options, when there are any.
if [ -f /etc/lazarus/environmentoptions.xml ]; then
  expect "$L" "$(sed -n 's/^ *\(<Version Value=[^>]*>\).*/\1/p' /etc/lazarus/environmentoptions.xml | head -1)"
fi
lazutils="$(ls -d /usr/lib/lazarus/*/components/lazutils/lib/*-linux 2>/dev/null | head -1)"
[ -n "$lazutils" ] || fail "Lazarus's lazutils units are missing (package lcl-units)"
fpc -v0 -FE"$P/probe" -Fu"$lazutils" "$SRC/tests/setup/fixtures/LazarusToolsProbe.lpr" >/dev/null
"$P/probe/LazarusToolsProbe" "$L" > "$P/probe/tools.txt"
expect "$P/probe/tools.txt" "Count=1"
expect "$P/probe/tools.txt" "Tool1: Tempograf|$I/profiler|\$SaveAll()\$(ProjFile)|$I/"
"$I/setup" uninstall > "$P/probe/laz-uninstall.log" || { cat "$P/probe/laz-uninstall.log"; fail "setup uninstall"; }
[ ! -e "$HOME/.lazarus" ] || { ls -la "$HOME/.lazarus"; fail "the configuration setup made was left"; }
[ ! -e "$I" ] || fail "installation directory left"

# 3. The profiler of an installation runs while setup installs again.
PATH="$P/nolazarus" "$BIN/setup" install --dir "$I" --no-examples --language ENGLISH > "$P/probe/first.log" 2>&1 ||
  { cat "$P/probe/first.log"; fail "setup install"; }
cp "$I/CREATE.LOG" "$P/probe/first-create.log"
# Its own home and settings: what it writes there is no installation's.
HOME="$P/probe/phome" TEMPOGRAF_REGISTRY="$P/probe/phome/registry.reg" QT_QPA_PLATFORM=offscreen \
  "$I/profiler" > "$P/probe/profiler.out" 2>&1 &
profiler_pid=$!
# Running means holding its single-instance lock: wait until it does (or has died).
lock="$P/run/tempograf/Tempograf.lock"
for _ in $(seq 1 600); do
  if [ -f "$lock" ] && ! flock -n "$lock" true; then break; fi
  kill -0 "$profiler_pid" 2>/dev/null || { cat "$P/probe/profiler.out"; fail "the profiler ended"; }
  sleep 0.1
done
! flock -n "$lock" true || fail "the profiler does not hold its lock"
echo "changed by the user" >> "$I/tempograf.svg"
(cd "$I" && find . -printf '%p %s %T@\n' | sort) > "$P/probe/files-before.txt"
rc=0
PATH="$P/nolazarus" "$BIN/setup" install --dir "$I" --no-examples --language ENGLISH > "$P/probe/noted.log" \
  2> "$P/probe/noted.err" || rc=$?
[ "$rc" = 1 ] || { cat "$P/probe/noted.log" "$P/probe/noted.err"; fail "setup under a running profiler: exit $rc"; }
expect "$P/probe/noted.err" "setup: Before using this program :"
expect "$P/probe/noted.err" "setup: Tempograf have to be ended !"
expect "$P/probe/noted.err" "setup: Installation aborted"
(cd "$I" && find . -printf '%p %s %T@\n' | sort) > "$P/probe/files-after.txt"
diff "$P/probe/files-before.txt" "$P/probe/files-after.txt" || fail "setup wrote before the start note was answered"
# Answered with --yes: the installation goes on and copies.
PATH="$P/nolazarus" "$BIN/setup" install --dir "$I" --no-examples --language ENGLISH --yes > "$P/probe/yes.log" \
  2> "$P/probe/yes.err" || { cat "$P/probe/yes.log" "$P/probe/yes.err"; fail "setup --yes under a running profiler"; }
expect "$P/probe/yes.err" "setup: Tempograf have to be ended !"
cmp -s "$BIN/tempograf.svg" "$I/tempograf.svg" || fail "setup --yes did not copy"
kill "$profiler_pid"
wait "$profiler_pid" 2>/dev/null || true
profiler_pid=""
cmp -s "$P/probe/first-create.log" "$I/CREATE.LOG" || fail "the same installation again changed CREATE.LOG"

# A Lazarus of another home is none of setup's business; one of this home gets the note.
cp "$(command -v sleep)" "$P/lazbin/lazarus" # a process named as the Lazarus IDE
HOME="$P/probe/phome" "$P/lazbin/lazarus" 300 &
lazarus_pid=$!
wait_comm "$lazarus_pid" lazarus
PATH="$P/nolazarus" "$BIN/setup" install --dir "$I" --no-examples --language ENGLISH > "$P/probe/other.log" 2>&1 ||
  { cat "$P/probe/other.log"; fail "setup with a Lazarus of another home running"; }
kill "$lazarus_pid"; wait "$lazarus_pid" 2>/dev/null || true
"$P/lazbin/lazarus" 300 &
lazarus_pid=$!
wait_comm "$lazarus_pid" lazarus
rc=0
PATH="$P/nolazarus" "$BIN/setup" install --dir "$I" --no-examples --language ENGLISH > "$P/probe/lazrun.log" \
  2> "$P/probe/lazrun.err" || rc=$?
[ "$rc" = 1 ] || { cat "$P/probe/lazrun.log" "$P/probe/lazrun.err"; fail "setup under a running Lazarus: exit $rc"; }
expect "$P/probe/lazrun.err" "setup: Lazarus and any old version of"
kill "$lazarus_pid"; wait "$lazarus_pid" 2>/dev/null || true
lazarus_pid=""
rm "$P/lazbin/lazarus"
cmp -s "$P/probe/first-create.log" "$I/CREATE.LOG" || fail "setup under a running Lazarus changed CREATE.LOG"

# A copy that fails (a directory where a program file goes) keeps the CREATE.LOG it found.
rm "$I/taktmess"
mkdir -p "$I/taktmess/in-the-way"
rc=0
PATH="$P/nolazarus" "$BIN/setup" install --dir "$I" --no-examples --language ENGLISH > "$P/probe/failed.log" 2>&1 || rc=$?
[ "$rc" = 1 ] || { cat "$P/probe/failed.log"; fail "setup with a failing copy: exit $rc"; }
expect "$P/probe/failed.log" "Error when copying files, Installation aborted"
cmp -s "$P/probe/first-create.log" "$I/CREATE.LOG" || { cat -A "$I/CREATE.LOG"; fail "a failed copy changed CREATE.LOG"; }
rm -r "$I/taktmess"
"$I/setup" uninstall > "$P/probe/uninstall.log" || { cat "$P/probe/uninstall.log"; fail "setup uninstall"; }
expect "$P/probe/uninstall.log" "Tempograf successfully deinstalled"
[ ! -e "$I" ] || { ls -laR "$I"; fail "installation directory left after a failed reinstall"; }
rm -rf "$P/run" && mkdir -m 700 "$P/run" # the profiler's lock and socket are no installation's
snapshot > "$P/probe/after.txt"
diff "$P/probe/before.txt" "$P/probe/after.txt" || fail "the prefix differs after uninstall"
echo "setup on Linux: OK"
