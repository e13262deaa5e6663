#!/usr/bin/env bash
# Sets up what is missing, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target morvane-zyl-triveld
exec build/default/bin/morvane-zyl-triveld
