#!/usr/bin/env bash
# The browser version's tests: builds the page and the core suites (math,
# libvorn, image, dromble) for WebAssembly, runs the suites under node, then
# plays the page in headless Chromium (tests/web/browser_test.py) against the
# desktop program's menu frame.
#   tests/web/run.sh [--screenshot out.png] [--phone-shots DIR]
# (--phone-shots: the page as a phone, upright and sideways, into DIR.)
# Uses build/ (desktop: artwork, reference frame) and build-web/ (or
# $SCRAWLIX_BUILD_DIR / $SCRAWLIX_WEB_BUILD_DIR).
set -euo pipefail
# emscripten's tools run under node and need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
here=$(cd "$(dirname "$0")/../.." && pwd)
native=${SCRAWLIX_BUILD_DIR:-$here/build}
web=${SCRAWLIX_WEB_BUILD_DIR:-$here/build-web}
shot=()
while [ $# -gt 0 ]; do
  case "$1" in
  --screenshot | --phone-shots)
    shot+=("$1" "$(realpath -m "$2")")
    shift 2
    ;;
  *)
    echo "run.sh: unknown option $1" >&2
    exit 2
    ;;
  esac
done

bash "$here/scripts/setup.sh" --web-test

# Desktop side: the artwork the page packs, and the reference frame.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$native" -j "$(nproc)" --target game_data icons dump_frame
ref=$native/menu_frame.ppm
(cd "$native" && "$native/tools/dump_frame" "$ref")

# Browser side.
bash "$here/scripts/web-deps.sh" "$web/deps"
cmake -S "$here" -B "$web" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/web-toolchain.cmake" \
  -DSCRAWLIX_WEB_DEPS="$web/deps/prefix" -DSCRAWLIX_WEB_ICONS="$native/icons" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
  -DSCRAWLIX_WERROR=ON -DSCRAWLIX_WEB_DATA_DIR="$native/data" >/dev/null
cmake --build "$web" -j "$(nproc)" --target page test_math test_libvorn test_image test_dromble

echo "== core suites under node"
(cd "$web" && ctest --output-on-failure -j "$(nproc)" --timeout 600)

echo "== the page in headless Chromium"
ls -l "$web/page"
python3 "$here/tests/web/browser_test.py" "$web/page" "$ref" "${shot[@]}"
