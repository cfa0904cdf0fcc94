#!/usr/bin/env bash
# The cost of one measured call through the win64 Chronolib.dll under wine, beside the Linux
# library's figure from runtime_call_cost. Wine is not Windows: the figures compare the two
# libraries' paths on this machine, they are not Windows timings.
#   call_cost_wine.sh BUILD_DIR    (a tree with bin/win64/Chronolib.dll)
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -f "$BUILD/bin/win64/Chronolib.dll" ] || { echo "no $BUILD/bin/win64/Chronolib.dll: build the tree with MinGW-w64 installed" >&2; exit 1; }
WORK="$(mktemp -d /tmp/tempograf-wine-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$WORK/call_cost.exe" "$HERE/call_cost_windows.cpp"
cp "$BUILD/bin/win64/Chronolib.dll" "$WORK/"
mkdir -p "$BUILD/cross"
export WINEPREFIX="$BUILD/cross/wine-bench" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# The 64-bit loader by name: Debian's wine script takes the 32-bit one when wine32 is installed.
WINE=wine
[ -x /usr/lib/wine/wine64 ] && WINE=/usr/lib/wine/wine64 && export WINELOADER=$WINE
echo "== win64 Chronolib.dll under wine (not Windows timings)"
"$WINE" "$WORK/call_cost.exe"
