# Sourced by the Windows tests: wine without a display (a message box would wait for ever), no
# debug output, no Mono/Gecko installers and no desktop menu entries, in the prefix of the build
# tree that the prefix test creates (never ~/.wine).
#   WINE_TARGET=win64|win32 WINE_PREFIX_DIR=DIR . wine_env.sh
export WINEPREFIX="$WINE_PREFIX_DIR"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
if [ "$WINE_TARGET" = win32 ]; then export WINEARCH=win32; else export WINEARCH=win64; fi
unset DISPLAY WAYLAND_DISPLAY
