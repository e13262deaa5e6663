#!/usr/bin/env bash
# Installs the Debian packages this project needs to build, test and run.
# Idempotent: does nothing when every package is present; runs `apt-get update`
# only when something is missing. Needs root (or sudo) only in that case.
#
#   scripts/install-deps.sh           what the build, the tests and the program need
#   scripts/install-deps.sh --fuzz    also Clang 16 and its libFuzzer runtime (the fuzz preset)
#   scripts/install-deps.sh --pakket  also what builds and checks the Debian package
#                                     (scripts/package.sh, scripts/package-test.sh)
set -euo pipefail

FUZZ=0
PAKKET=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) FUZZ=1 ;;
    --pakket) PAKKET=1 ;;
    *) echo "usage: scripts/install-deps.sh [--fuzz] [--pakket]" >&2; exit 2 ;;
  esac
done

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # libraries
  nlohmann-json3-dev libicu-dev libfmt-dev libssl-dev libcurl4-openssl-dev
  libhpdf-dev libpng-dev zlib1g-dev
  # the desktop shell and the embedded page's compression
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev
  # the system's trusted roots, against which the update check verifies
  ca-certificates
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  qpdf poppler-utils openssl python3
  # end-to-end tests of the real application: a virtual display, the
  # WebDriver, and window inspection, keyboard input and window capture (xwd)
  # on the display
  webkit2gtk-driver xvfb xauth x11-utils xdotool x11-apps
  # what a screen reader gets of the window: a D-Bus session of the test's
  # own (dbus-run-session), the accessibility bus and its reader, and Orca
  dbus-daemon at-spi2-core python3-pyatspi orca
)
if ((FUZZ)); then
  # the fuzz targets: Clang 16 with its sanitizer and libFuzzer runtimes, and
  # a symbolizer for their reports
  PACKAGES+=(clang-16 libclang-rt-16-dev llvm-16)
fi
if ((PAKKET)); then
  # the Debian package: the shared-library dependencies (dpkg-shlibdeps), and
  # the checkers of the package, its desktop entry and its AppStream file
  PACKAGES+=(dpkg-dev lintian desktop-file-utils appstream file)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=()
if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q </dev/null
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
