#!/usr/bin/env bash
# Instructions per frame of the scaled present (scale.h) at scales 1-4, fast
# path and per-pixel reference, counted by callgrind.
#
#   bench/callgrind_present.sh [BUILD_DIR] [FRAMES]
#
# Each case runs once with 1 frame and once with 1 + FRAMES frames (default
# 10); the difference divided by FRAMES is the cost of one frame.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
frames=${2:-10}
bin=$build/bench/bench_present
[ -x "$bin" ] || { echo "no $bin (configure with -DSCRAWLIX_BENCH=ON and build)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" "$bin" "$@" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$tmp/cg.out"
}
printf '%-6s %16s %16s\n' scale "fast instr/frame" "reference"
for k in 1 2 3 4; do
    fb=$(count --scale=$k --frames=1); fm=$(count --scale=$k --frames=$((frames + 1)))
    rb=$(count --scale=$k --frames=1 --reference); rm_=$(count --scale=$k --frames=$((frames + 1)) --reference)
    printf '%-6s %16d %16d\n' "x$k" $(((fm - fb) / frames)) $(((rm_ - rb) / frames))
done
