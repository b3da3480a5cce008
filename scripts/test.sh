#!/usr/bin/env bash
# Set up the machine, build everything (benchmarks included) with warnings as
# errors, run every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DSCRAWLIX_WERROR=ON -DBUILD_TESTING=ON -DSCRAWLIX_BENCH=ON
cd "${SCRAWLIX_BUILD_DIR:-$here/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
