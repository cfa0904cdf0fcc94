#!/usr/bin/env bash
# Creates the wine prefix of the Windows tests (the first start of wine takes 10 to 30 s) and
# tells wine's crash handler to show nothing.
#   wine_prefix.sh win64|win32 PREFIX_DIR
set -euo pipefail
WINE_TARGET="$1"
WINE_PREFIX_DIR="$2"
. "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  rm -rf "$WINEPREFIX"
  wine wineboot --init > "$WINEPREFIX.log" 2>&1 || { cat "$WINEPREFIX.log"; exit 1; }
fi
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null 2>&1
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "no wine prefix in $WINEPREFIX"; exit 1; }
echo "wine prefix ready: $WINEPREFIX"
