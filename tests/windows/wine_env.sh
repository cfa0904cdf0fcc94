# Sourced by the Windows tests: wine without a display (a message box would wait for ever), no
# debug output, no Mono/Gecko installers and no desktop menu entries, in the prefix of the build
# tree that the prefix test creates (never ~/.wine).
#   WINE_TARGET=win64|win32 WINE_PREFIX_DIR=DIR . wine_env.sh
export WINEPREFIX="$WINE_PREFIX_DIR"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
if [ "$WINE_TARGET" = win32 ]; then export WINEARCH=win32; else export WINEARCH=win64; fi
unset DISPLAY WAYLAND_DISPLAY
# Debian's wine script starts the 32-bit loader whenever wine32 is installed, which hands 64-bit
# programs on; a system that runs no 32-bit programs needs the 64-bit loader by name. A path in
# either case: the function below must not call itself.
WINE="$(type -P wine || echo /usr/bin/wine)"
if [ "$WINE_TARGET" = win64 ] && [ -x /usr/lib/wine/wine64 ]; then
  WINE=/usr/lib/wine/wine64
  export WINELOADER="$WINE"
fi
wine() { "$WINE" "$@"; }
