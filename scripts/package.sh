#!/usr/bin/env bash
# Builds the Debian package of the application (CPack's DEB generator on the
# install rules, prefix /usr) in its own build folder, build/pakket, and
# prints the package's path as its last line. Everything else it prints goes
# to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --pakket >&2
# Debian's build flags, as a Debian package build passes them: hardening, and
# the source folder mapped to "." so that the program carries no builder's path.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake --preset pakket -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build --preset pakket >&2
uitvoer=$(cpack --preset pakket)
printf '%s\n' "$uitvoer" >&2
pakket=$(printf '%s\n' "$uitvoer" | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
if [[ -z "$pakket" || ! -f "$pakket" ]]; then
    echo "package.sh: cpack named no package" >&2
    exit 1
fi
printf '%s\n' "$pakket"
