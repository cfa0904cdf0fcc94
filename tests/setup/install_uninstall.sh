#!/bin/bash
# setup install into a temporary prefix with a registry store holding two Delphi installations
# (numbered and named Tools layouts) and a Lazarus configuration; checks every place it writes,
# starts the profiler as the Tools entries would, then setup uninstall must give back the prefix,
# the registry store and the Lazarus file byte for byte, and leave alone what CREATE.LOG names
# outside the installation.
set -euo pipefail
BIN="${TEMPOGRAF_BIN_DIR:?}"
SRC="${TEMPOGRAF_SOURCE_DIR:?}"
P="$(mktemp -d /tmp/tempograf-setup-XXXXXX)"
trap 'rm -rf "$P"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { grep -qF -- "$2" "$1" || { echo "--- $1:"; cat "$1"; fail "$1 lacks: $2"; }; }

export HOME="$P/home" XDG_DATA_HOME="$P/share" TEMPOGRAF_REGISTRY="$P/registry.reg"
# A profiler of the user's running meanwhile would stop setup at its start note.
export XDG_RUNTIME_DIR="$P/probe/run"
mkdir -p -m 700 "$P/probe/run"
mkdir -p "$HOME" "$P/share/applications" "$P/ides/d7/Bin" "$P/ides/xe2/bin" "$P/lazarus" "$P/outside/dir"
echo keep > "$P/outside/file.txt"; echo keep > "$P/outside/dir/a.txt"
template=/etc/lazarus/environmentoptions.xml
[ -f "$template" ] || template="$(ls /etc/lazarus-*/environmentoptions.xml | head -1)"
cp "$template" "$P/lazarus/environmentoptions.xml"
# source-relative helpers: seed_registry, snapshot
. "$SRC/tests/setup/prefix.sh"
seed_registry <<REG

[HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\9.0]
"RootDir"="$P/ides/xe2"

[HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\9.0\\Transfer]
"Order"="GExperts"

[HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\9.0\\Transfer\\GExperts]
"Title"="GExperts"

[HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\9.0\\Known IDE Packages]
"\$(BDS)\\\\bin\\\\dcloffice2k160.bpl"="Microsoft Office Sample Automation Server Wrapper Components"
REG
mkdir -p "$P/probe"
snapshot > "$P/../before-$$.txt"
trap 'rm -rf "$P" "$P/../before-$$.txt"' EXIT

"$BIN/setup" install --dir "$P/Tempograf" --examples-dir "$P/Tempograf/examples" \
  --lazarus-config "$P/lazarus" --language ENGLISH > "$P/probe/install.log" || { cat "$P/probe/install.log"; fail "setup install"; }
I="$P/Tempograf"
for f in profiler setup taktmess GuideTG.pdf GuideTGDE.pdf libchronolib.so libeichlib.so libsteuerlib.so DEUTSCH.LAN Chronint.pas ChronintPack.dpk \
         tempograf.svg CREATE.LOG profiler.cfi examples/PROFILE-ME/ProfileMe.dpr examples/PROFILE-ME/Sorters.pas; do
  [ -f "$I/$f" ] || fail "not installed: $f"
done
expect "$I/profiler.cfi" "LANGUAGE=ENGLISH"
expect "$I/CREATE.LOG" "-7"
expect "$I/CREATE.LOG" "-15"
[ -f "$P/ides/d7/Bin/Navlink70.bpl" ] && [ -f "$P/ides/xe2/bin/Navlink15.bpl" ] || fail "link packages not copied"
expect "$TEMPOGRAF_REGISTRY" '"Title2"="Tempograf"'
expect "$TEMPOGRAF_REGISTRY" '"Params2"="$SAVEALL $EXENAME /D7"'
expect "$TEMPOGRAF_REGISTRY" '"Count"=dword:00000003'
expect "$TEMPOGRAF_REGISTRY" '"Order"="GExperts;Tempograf"'
expect "$TEMPOGRAF_REGISTRY" "\"$P/ides/xe2/bin/Navlink15.bpl\"=\"Interface for Tempograf viewer\""
expect "$P/share/applications/tempograf-profiler.desktop" "Exec=\"$I/profiler\" %f"
expect "$P/probe/install.log" "Installation finished"

# Lazarus reads the tool with its own configuration code.
lazutils="$(ls -d /usr/lib/lazarus/*/components/lazutils/lib/*-linux 2>/dev/null | head -1)"
[ -n "$lazutils" ] || fail "Lazarus's lazutils units are missing (package lcl-units)"
fpc -v0 -FE"$P/probe" -Fu"$lazutils" "$SRC/tests/setup/fixtures/LazarusToolsProbe.lpr" >/dev/null
"$P/probe/LazarusToolsProbe" "$P/lazarus/environmentoptions.xml" > "$P/probe/tools.txt"
expect "$P/probe/tools.txt" "Count=1"
expect "$P/probe/tools.txt" "Tool1: Tempograf|$I/profiler|\$SaveAll()\$(ProjFile)|$I/"

# The profiler started as the Tools entries start it: the IDE passes the project and /DN.
mkdir -p "$P/probe/app"
printf 'program App;\nbegin\nend.\n' > "$P/probe/app/App.dpr"
params="$(sed -n 's/^"Params"="\(.*\)"$/\1/p' "$TEMPOGRAF_REGISTRY")"
path="$(sed -n '/Transfer\\Tempograf\]/,/^$/s/^"Path"="\(.*\)"$/\1/p' "$TEMPOGRAF_REGISTRY")"
[ "$path" = "$I/profiler" ] || fail "Tools entry path: $path"
args="${params/\$SAVEALL /}"; args="${args/\$PROJECT/$P/probe/app/App.dpr}"
# shellcheck disable=SC2086
"$path" options $args > "$P/probe/options.txt"
expect "$P/probe/options.txt" "Project:                       $P/probe/app/App.dpr"
expect "$P/probe/options.txt" "IDE:                           Delphi XE2 (13)"

# Unsafe records: what CREATE.LOG names outside the installation stays.
printf '%s\r\n' "$P/outside/file.txt" "$P/outside/dir/*.*" "$I/../outside/file.txt" \
  "=$P/outside/file.txt" >> "$I/CREATE.LOG"

"$I/setup" uninstall > "$P/probe/uninstall.log" || { cat "$P/probe/uninstall.log"; fail "setup uninstall"; }
expect "$P/probe/uninstall.log" "Tempograf successfully deinstalled"
expect "$P/probe/uninstall.log" "Kept (outside the installation directory): $P/outside/file.txt"
[ ! -e "$I" ] || { ls -laR "$I"; fail "installation directory left"; }
snapshot > "$P/probe/after.txt"
diff "$P/../before-$$.txt" "$P/probe/after.txt" || fail "the prefix differs after uninstall"
echo "setup install/uninstall: OK"
