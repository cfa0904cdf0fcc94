#!/usr/bin/env bash
# Builds the Free Pascal units for a Windows target from Debian's fpc-source, with the installed
# compiler (and, for win32, a cross ppc386 made from the same sources), and writes an fpc
# configuration file that names them.
#   build-fpc-cross-units.sh win64|win32 OUT_DIR
# OUT_DIR gets fpc.cfg, lib/fpc/<version>/units/<cpu>-<os>/<package>/ and, for win32, the cross
# compiler bin/ppcross386. The package ships
# no generated Makefiles: fpcmake makes them from the Makefile.fpc files. The internal assembler
# and linker of the compiler need no binutils.
set -euo pipefail

TARGET="${1:?usage: build-fpc-cross-units.sh win64|win32 OUT_DIR}"
OUT="${2:?usage: build-fpc-cross-units.sh win64|win32 OUT_DIR}"
case "$TARGET" in
  win64) CPU=x86_64; OS=win64 ;;
  win32) CPU=i386; OS=win32 ;;
  *) echo "build-fpc-cross-units: unknown target $TARGET (win64 or win32)" >&2; exit 2 ;;
esac

HOST_PPC="$(command -v ppcx64 || true)"
[ -n "$HOST_PPC" ] || { echo "build-fpc-cross-units: ppcx64 (fp-compiler) is not installed" >&2; exit 1; }
VERSION="$("$HOST_PPC" -iV)"
SRC="/usr/share/fpcsrc/$VERSION"
[ -d "$SRC/rtl" ] || { echo "build-fpc-cross-units: $SRC is missing (fpc-source)" >&2; exit 1; }
MSG="$(dirname "$(readlink -f "$HOST_PPC")")"
MSG="$(readlink -f "$MSG/../lib/$(gcc -dumpmachine 2>/dev/null || echo x86_64-linux-gnu)/fpc/$VERSION/msg" 2>/dev/null || true)"
[ -d "$MSG" ] || MSG="$(ls -d /usr/lib/*/fpc/"$VERSION"/msg 2>/dev/null | head -n1)"
[ -d "$MSG" ] || { echo "build-fpc-cross-units: the compiler's msg/ files are missing" >&2; exit 1; }

OUT="$(mkdir -p "$OUT" && cd "$OUT" && pwd)"
WORK="$OUT/src"
UNITS="$OUT/lib/fpc/$VERSION/units/$CPU-$OS"
rm -rf "$WORK" "$OUT/lib" "$OUT/fpc.cfg"
mkdir -p "$WORK/packages" "$UNITS"
cp -r "$SRC/rtl" "$SRC/compiler" "$WORK/"
for p in rtl-extra rtl-objpas fcl-base; do cp -r "$SRC/packages/$p" "$WORK/packages/"; done
cp "$MSG"/*.msg "$WORK/compiler/msg/" 2>/dev/null || { mkdir -p "$WORK/compiler/msg" && cp "$MSG"/*.msg "$WORK/compiler/msg/"; }
# The processor's include list that the RTL Makefiles read; Debian's package leaves it out.
printf 'CPUNAMES=%s\nCPUINCNAMES=$(addsuffix .inc,$(CPUNAMES))\n' "$CPU" > "$WORK/rtl/$CPU/makefile.cpu"
# The resource of fcl-base's event log is built by a tool we do not need: not installed.
sed -i '/fclel\.res/d' "$WORK/packages/fcl-base/fpmake.pp"

(cd "$WORK/rtl" && fpcmake -Tlinux,win64,win32 -r -q -w)
PPC="$HOST_PPC"
if [ "$CPU" = i386 ]; then
  (cd "$WORK/compiler" && fpcmake -Tlinux -q -w)
  make -s -C "$WORK/compiler" compiler PPC_TARGET=i386 FPC="$HOST_PPC" >"$OUT/compiler.log" 2>&1 \
    || { tail -n 30 "$OUT/compiler.log" >&2; exit 1; }
  mkdir -p "$OUT/bin"
  # The name under which "fpc -Pi386" looks for a cross compiler (found there with -Xp).
  cp "$WORK/compiler/ppc386" "$OUT/bin/ppcross386"
  PPC="$OUT/bin/ppcross386"
fi

make -s -C "$WORK/rtl/$OS" OS_TARGET="$OS" CPU_TARGET="$CPU" FPC="$PPC" FPCFPMAKE="$HOST_PPC" OPT="-n" \
  >"$OUT/rtl.log" 2>&1 || { tail -n 30 "$OUT/rtl.log" >&2; exit 1; }
mkdir -p "$UNITS/rtl"
cp "$WORK/rtl/units/$CPU-$OS"/* "$UNITS/rtl/"
printf '[package]\nname=rtl\nversion=%s\n' "$VERSION" > "$UNITS/rtl/Package.fpc"

for p in rtl-extra rtl-objpas fcl-base; do
  (cd "$WORK/packages/$p" && "$HOST_PPC" fpmake.pp >"$OUT/fpmake-$p.log" 2>&1 \
    && ./fpmake install --os="$OS" --cpu="$CPU" --compiler="$PPC" -o "-n" \
        -UG "$OUT/lib/fpc/$VERSION" -P "$OUT" >>"$OUT/fpmake-$p.log" 2>&1) \
    || { tail -n 30 "$OUT/fpmake-$p.log" >&2; exit 1; }
done

# Used as fpc -n @OUT/fpc.cfg -T<os> ... (the line "profiler options --fpc --target" prints).
{
  echo "# Free Pascal units for $CPU-$OS, built by build-fpc-cross-units.sh"
  echo "-Fu$UNITS/*"
  echo "-Fu$UNITS/rtl"
} > "$OUT/fpc.cfg"
rm -rf "$WORK"
echo "build-fpc-cross-units: $CPU-$OS units in $UNITS, configuration $OUT/fpc.cfg"
