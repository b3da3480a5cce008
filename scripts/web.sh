#!/usr/bin/env bash
# Builds the browser version into build-web/page (or $SCRAWLIX_WEB_BUILD_DIR/page):
# index.html, scrawlix.js, scrawlix.wasm and scrawlix.data (the data/ folder).
#   bash scripts/web.sh            build
#   bash scripts/web.sh --serve    build, then serve it on http://127.0.0.1:8318/
# Extra arguments after the options go to the cmake configure step.
set -euo pipefail
# emscripten's tools run under node and need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SCRAWLIX_WEB_BUILD_DIR:-$here/build-web}
serve=0
if [ "${1:-}" = "--serve" ]; then
  serve=1
  shift
fi

bash "$here/scripts/setup.sh" --web

# The artwork and the built-in levels in data/ are made by the desktop
# build's artgen, soundgen and levelgen.
native=${SCRAWLIX_BUILD_DIR:-$here/build}
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$native" -j "$(nproc)" --target artwork levels

# zlib, libpng, libjpeg-turbo, FreeType, Chipmunk (and GoogleTest) for wasm,
# built once into the build folder.
bash "$here/scripts/web-deps.sh" "$build/deps"

cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/web-toolchain.cmake" \
  -DSCRAWLIX_WEB_DEPS="$build/deps/prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" --target scrawlix
echo "web: the page is in $build/page"

if [ "$serve" = 1 ]; then
  exec bash "$here/scripts/serve-web.sh" "$build/page"
fi
