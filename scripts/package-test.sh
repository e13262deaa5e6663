#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and tests it
# (app/tests/e2e/pakket_tests.py): desktop-file-validate, appstreamcli and
# lintian on it, its contents, and the program unpacked from it, started
# under Xvfb through WebKitWebDriver, which runs a scan in a window of the
# desktop entry's class with the themed icon.
set -euo pipefail
cd "$(dirname "$0")/.."
pakket=$(scripts/package.sh | tail -n 1)
cd app/tests/e2e
ZYL_PAKKET="$pakket" PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v pakket_tests
