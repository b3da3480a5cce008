#!/usr/bin/env bash
# Configures and builds Scrawlix into build/ (or $SCRAWLIX_BUILD_DIR).
# Extra arguments go to the cmake configure step.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SCRAWLIX_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
