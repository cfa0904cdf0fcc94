#!/bin/bash
# What a user meets who installs more than once, keeps own files among the examples, edits
# CREATE.LOG or has an installation cut short: setup runs as a real process over a temporary
# prefix (registry store, two Lazarus configurations, install and example directories).
#  1. A reinstall keeps the records of the installation before it: uninstalling after installing
#     twice (and a third time with fewer options) gives back every Lazarus file, the registry
#     store and the desktop directory byte for byte.
#  2. The uninstall deletes only what setup wrote: the user's files in an example directory
#     inside the installation stay (with their directories), nothing else does.
#  3. "+" records take out only setup's link-package values, however the log was edited.
#  4. An install cut short while it writes the profiler (file size limit: killed by SIGXFSZ, or
#     the write failing when the signal is ignored) leaves no partial profiler: the one installed
#     before stays whole, a fresh installation has none.
set -euo pipefail
BIN="${TEMPOGRAF_BIN_DIR:?}"
SRC="${TEMPOGRAF_SOURCE_DIR:?}"
P="$(mktemp -d /tmp/tempograf-reinstall-XXXXXX)"
trap 'rm -rf "$P"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$2" "$1" || { echo "--- $1:"; cat "$1"; fail "$1 lacks: $2"; }; }

export HOME="$P/home" XDG_DATA_HOME="$P/share" TEMPOGRAF_REGISTRY="$P/registry.reg"
# A profiler of the user's running meanwhile would stop setup at its start note.
export XDG_RUNTIME_DIR="$P/probe/run"
mkdir -p -m 700 "$P/probe/run"
mkdir -p "$HOME" "$P/share/applications" "$P/laz1" "$P/laz2"
# One Lazarus configuration without external tools, one with a tool of the user's.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<CONFIG>\n  <EnvironmentOptions>\n    <Version Value="110"/>\n  </EnvironmentOptions>\n</CONFIG>\n' \
  > "$P/laz1/environmentoptions.xml"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<CONFIG>\n  <EnvironmentOptions>\n    <ExternalTools Version="3" Count="1">\n      <Tool1>\n        <Title Value="Make"/>\n        <Filename Value="/usr/bin/make"/>\n      </Tool1>\n    </ExternalTools>\n  </EnvironmentOptions>\n</CONFIG>\n' \
  > "$P/laz2/environmentoptions.xml"
# Delphi 7 with two tools of its own, and a value of another program that an edited log names.
. "$SRC/tests/setup/prefix.sh"
seed_registry <<REG

[HKEY_CURRENT_USER\\Software\\Other\\Known IDE Packages]
"/opt/other/Navlink70.bpl"="Another program's package"
REG
mkdir -p "$P/probe"
snapshot > "$P/probe/before.txt"

I="$P/Tempograf"
run_setup() { # log-name setup-arguments...
  local name="$1"; shift
  "$BIN/setup" "$@" > "$P/probe/$name.log" 2>&1 || { cat "$P/probe/$name.log"; fail "setup $*"; }
}
# 1. Three installations into one directory; the last one without examples, Delphi and the
#    desktop entry, and with the other Lazarus configuration.
run_setup install1 install --dir "$I" --examples-dir "$I/examples" --lazarus-config "$P/laz1" --ide 7 --language ENGLISH
cp "$I/CREATE.LOG" "$P/probe/first.log"
run_setup install2 install --dir "$I" --examples-dir "$I/examples" --lazarus-config "$P/laz1" --ide 7 --language ENGLISH
expect "$P/probe/install2.log" "Tempograf is already a Lazarus external tool in $P/laz1/environmentoptions.xml"
while IFS= read -r record; do
  grep -qxF -- "$record" <(tr -d '\r' < "$I/CREATE.LOG") || fail "the reinstall dropped the record: $record"
done < <(tr -d '\r' < "$P/probe/first.log")
run_setup install3 install --dir "$I" --no-examples --lazarus-config "$P/laz2" --ide none --no-desktop --language ENGLISH
expect "$I/CREATE.LOG" ">+$P/laz1/environmentoptions.xml"
expect "$I/CREATE.LOG" ">$P/laz2/environmentoptions.xml"
expect "$I/CREATE.LOG" "-7"
expect "$P/share/applications/tempograf-profiler.desktop" "X-Tempograf-Install=$I"
[ "$(grep -c '"Title2"="Tempograf"' "$TEMPOGRAF_REGISTRY")" = 1 ] || fail "Delphi 7 Tools entry"

# 4. A reinstall killed while it writes the profiler, then one whose write fails: the installed
#    profiler stays whole (it differs from the new one, so a partial copy would show).
printf 'the profiler installed before\n' >> "$I/profiler"
cp "$I/profiler" "$P/probe/old-profiler"
size="$(stat -c %s "$BIN/profiler")"
limit=$((size / 2))
rc=0
prlimit --fsize="$limit" "$BIN/setup" install --dir "$I" --no-examples --lazarus-config "$P/laz2" --ide none \
  --no-desktop --language ENGLISH > "$P/probe/killed.log" 2>&1 || rc=$?
[ "$rc" = 153 ] || { cat "$P/probe/killed.log"; fail "setup was to be killed by SIGXFSZ, exit $rc"; }
cmp -s "$I/profiler" "$P/probe/old-profiler" || fail "a killed reinstall left a partial profiler ($(stat -c %s "$I/profiler") bytes)"
rc=0
(trap '' XFSZ; exec prlimit --fsize="$limit" "$BIN/setup" install --dir "$I" --no-examples --lazarus-config "$P/laz2" \
  --ide none --no-desktop --language ENGLISH) > "$P/probe/failed.log" 2>&1 || rc=$?
[ "$rc" = 1 ] || { cat "$P/probe/failed.log"; fail "setup with a failing write: exit $rc"; }
expect "$P/probe/failed.log" "Error when copying files, Installation aborted"
cmp -s "$I/profiler" "$P/probe/old-profiler" || fail "a failed reinstall left a partial profiler"
# The stray part of the killed copy is all that is left beside the installation's files.
stray="$(cd "$I" && ls -A | grep -E '^profiler\.[[:alnum:]]{6}$' || true)"
[ "$(echo "$stray" | grep -c .)" -le 1 ] || fail "more than the killed copy's part left: $stray"
[ -z "$stray" ] || rm -f "$I/$stray"
# Both interrupted runs kept what the installations before them recorded.
expect "$I/CREATE.LOG" ">+$P/laz1/environmentoptions.xml"
expect "$I/CREATE.LOG" "-7"
# A fresh installation killed the same way has no profiler at all.
rc=0
prlimit --fsize="$limit" "$BIN/setup" install --dir "$P/probe/fresh" --no-examples --no-lazarus --ide 7 --no-tools \
  --no-desktop --language ENGLISH > "$P/probe/fresh.log" 2>&1 || rc=$?
[ "$rc" = 153 ] || { cat "$P/probe/fresh.log"; fail "fresh setup was to be killed by SIGXFSZ, exit $rc"; }
[ ! -e "$P/probe/fresh/profiler" ] || fail "a killed fresh install left a partial profiler"

# 2. The user's files among the examples inside the installation.
mkdir -p "$I/examples/PROFILE-ME/own"
echo mine > "$I/examples/PROFILE-ME/notes.txt"
echo mine > "$I/examples/PROFILE-ME/own/unit1.pas"
echo list > "$I/examples/PROFILE-ME/proflst.asc"
# 3. An edited log: values of the IDE's own tools and packages and of another program.
printf '%s\r\n' \
  "+HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Transfer;Title0" \
  "+HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Known IDE Packages;\$(DELPHI)\\Bin\\dclstd70.bpl" \
  "+HKEY_CURRENT_USER\\Software\\Other\\Known IDE Packages;/opt/other/Navlink70.bpl" \
  "+HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Transfer;Count" >> "$I/CREATE.LOG"

"$I/setup" uninstall > "$P/probe/uninstall.log" || { cat "$P/probe/uninstall.log"; fail "setup uninstall"; }
expect "$P/probe/uninstall.log" "Tempograf successfully deinstalled"
left="$(cd "$I" && find . -mindepth 1 | sort | tr '\n' ' ')"
[ "$left" = "./examples ./examples/PROFILE-ME ./examples/PROFILE-ME/notes.txt ./examples/PROFILE-ME/own ./examples/PROFILE-ME/own/unit1.pas ./examples/PROFILE-ME/proflst.asc " ] ||
  fail "after uninstall the installation directory holds: $left"
rm -r "$I"
snapshot > "$P/probe/after.txt"
diff "$P/probe/before.txt" "$P/probe/after.txt" || fail "the prefix differs after uninstall"
echo "setup reinstall/uninstall: OK"
