#!/usr/bin/env bash
# Set up the machine, build, and start the game; it reads the data the build
# made in build/data/ and keeps the player's levels in the project's levels/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DBUILD_TESTING=OFF
build=${SCRAWLIX_BUILD_DIR:-$here/build}
mkdir -p "$here/levels"
exec "$build/src/scrawlix" --dir "$here" "$@"
