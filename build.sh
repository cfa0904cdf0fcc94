#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian machine.
#   ./build.sh demo    the profiling cycle on the example project
#   ./build.sh test    every test (unit tests sanitized, end-to-end tests unsanitized, threaded
#                      parts again under ThreadSanitizer), the Windows programs' tests under
#                      wine (win64) among them
#   ./build.sh test-win32  the Windows tests for win32 programs too: adds the i386 architecture and
#                      wine32 (upgrades host packages to match), then runs the Windows tests
#   ./build.sh bench   optimised build, then the benchmarks
#   ./build.sh tidy    clang-tidy over the product's sources (tools/tidy.sh)
#   ./build.sh build   just the product, into build/bin
# TEMPOGRAF_BUILD_DIR moves the build trees (default: build/ beside this script).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${TEMPOGRAF_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc 2>/dev/null || echo 2)"

PACKAGES=(cmake ninja-build g++ ccache libgtest-dev libbenchmark-dev fp-compiler fpc-source poppler-utils
  qt6-base-dev libgl-dev xvfb xauth fonts-dejavu-core valgrind lazarus-ide lcl-units lcl-gtk2 lcl-utils strace
  fp-utils)
# Windows programs: the runtime DLLs (MinGW-w64 with POSIX threads) and wine to run them; without
# their recommendations (wine's would bring a media stack).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64)

# apt_install [apt-get options...] -- PACKAGE...: installs those not installed yet.
apt_install() {
  local options=() missing=()
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
  fi
}

install_missing() {
  # npm fetches speedscope's file-format schema for the tests; a Node.js installation may bring
  # its own, else Debian's package.
  local npm=()
  command -v npm >/dev/null 2>&1 || npm=(npm)
  apt_install -- "${PACKAGES[@]}" "${npm[@]}"
  apt_install --no-install-recommends -- "${WINDOWS_PACKAGES[@]}"
}

# wine32 for the win32 tests: the i386 architecture first (apt upgrades host packages to match).
install_win32() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
  fi
  apt_install --no-install-recommends -- wine32:i386
}

# configure DIR [cmake options...]
configure() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# build_product [cmake options...]: the product tree (releases build it without -Werror).
build_product() {
  configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPOGRAF_UNIT_TESTS=OFF -DTEMPOGRAF_E2E_TESTS=ON \
    -DTEMPOGRAF_STRICT=OFF "$@"
  cmake --build "$BUILD" -j "$JOBS"
}

cmd="${1:-}"
case "$cmd" in
  build)
    install_missing
    build_product
    ;;
  demo)
    install_missing
    build_product
    "$ROOT/examples/profile-me/run-demo.sh" "$BUILD/bin"
    ;;
  test)
    install_missing
    # Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
    # The test trees build with -Werror and -Wshadow (TEMPOGRAF_STRICT).
    configure "$BUILD/asan" -DCMAKE_BUILD_TYPE=Debug -DTEMPOGRAF_SANITIZE=ON \
      -DTEMPOGRAF_UNIT_TESTS=ON -DTEMPOGRAF_E2E_TESTS=OFF -DTEMPOGRAF_STRICT=ON -DTEMPOGRAF_WINDOWS=OFF
    cmake --build "$BUILD/asan" -j "$JOBS"
    # End-to-end tests load Chronolib into Free Pascal programs: an unsanitized tree.
    build_product -DTEMPOGRAF_STRICT=ON
    # The threaded parts (runtime, control server, sockets, testees with threads) under
    # ThreadSanitizer; its scripted tests run the product tree's profiler.
    configure "$BUILD/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPOGRAF_TSAN=ON \
      -DTEMPOGRAF_UNIT_TESTS=ON -DTEMPOGRAF_E2E_TESTS=ON -DTEMPOGRAF_STRICT=ON \
      -DTEMPOGRAF_WINDOWS=OFF -DTEMPOGRAF_PRODUCT_BIN_DIR="$BUILD/bin"
    cmake --build "$BUILD/tsan" -j "$JOBS" --target tsan_tests
    status=0
    (cd "$BUILD/asan" && ctest --output-on-failure -j "$JOBS" -L unit) || status=1
    (cd "$BUILD" && ctest --output-on-failure -j "$JOBS" -L e2e) || status=1
    (cd "$BUILD/tsan" && ctest --output-on-failure -j "$JOBS" -L tsan) || status=1
    exit $status
    ;;
  test-win32)
    install_missing
    install_win32
    build_product -DTEMPOGRAF_STRICT=ON
    # The win32 prefix is made after wine32 is there; the tree registers the win32 tests now.
    (cd "$BUILD" && ctest --output-on-failure -j "$JOBS" -L windows)
    ;;
  tidy)
    # clang-tidy (.clang-tidy) over the product's sources, on the product tree's compile commands.
    PACKAGES+=(clang-tidy)
    install_missing
    build_product
    "$ROOT/tools/tidy.sh" "$BUILD"
    ;;
  bench)
    install_missing
    configure "$BUILD/bench" -DCMAKE_BUILD_TYPE=Release -DTEMPOGRAF_UNIT_TESTS=OFF \
      -DTEMPOGRAF_E2E_TESTS=OFF -DTEMPOGRAF_BENCH=ON
    cmake --build "$BUILD/bench" -j "$JOBS"
    "$ROOT/bench/run-all.sh" "$BUILD/bench"
    ;;
  *)
    echo "usage: ./build.sh demo|test|test-win32|bench|build|tidy" >&2
    exit 2
    ;;
esac
