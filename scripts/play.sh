#!/usr/bin/env bash
# Set up the machine, build, and start the game from the project folder,
# where it finds data/ and keeps the player's levels in levels/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DBUILD_TESTING=OFF
mkdir -p "$here/levels"
cd "$here"
exec "$here/build/src/scrawlix" "$@"
