#!/usr/bin/env bash
# Instructions per frame of each bench_render scene, counted by callgrind.
#
#   bench/callgrind.sh [BUILD_DIR] [FRAMES]
#
# BUILD_DIR is a build configured with -DSCRAWLIX_BENCH=ON (default:
# build-bench beside this script's folder; bench_render is built there if
# missing). Each scene runs once with 1 frame and once with 1 + FRAMES frames
# (default 20); the difference divided by FRAMES is the cost of one frame
# without start-up and texture creation.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
frames=${2:-20}
bin=$build/bench/bench_render

. "$here/bench/need_bench.sh"
need_bench "$build" bench_render

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Total instructions (Ir) of one run.
count() {
    local out=$tmp/cg.out
    valgrind --tool=callgrind --callgrind-out-file="$out" "$bin" --scene="$1" --frames="$2" \
        >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

printf '%-10s %16s\n' scene "instr/frame"
for scene in strokes overlay glyphs texquad; do
    base=$(count "$scene" 1)
    more=$(count "$scene" $((frames + 1)))
    printf '%-10s %16d\n' "$scene" $(((more - base) / frames))
done
