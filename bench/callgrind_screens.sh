#!/usr/bin/env bash
# Instructions per frame of each bench_screens frame kind, counted by
# callgrind, beside the frame budget of each.
#
#   bench/callgrind_screens.sh [BUILD_DIR] [FRAMES] [KIND...]
#
# BUILD_DIR is a build configured with -DSCRAWLIX_BENCH=ON (default: build
# beside this script's folder; bench_screens is built there if missing). Each
# kind runs once with FRAMES (default 10) and once with 2 x FRAMES measured
# frames; the difference divided by FRAMES is the cost of one frame without
# start-up, the way to the screen and the first frame's one-time work.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
frames=${2:-10}
shift $(($# > 2 ? 2 : $#))
kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then
    kinds=(editor editor_pan editor_draw editor_dimmed game_walk game game_look dialog select select_move)
fi
bin=$build/bench/bench_screens

. "$here/bench/need_bench.sh"
need_bench "$build" bench_screens

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Instructions (Ir) inside measured_frames for n frames of one kind.
count() {
    local out=$tmp/cg.out
    valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
        '--toggle-collect=*measured_frames*' "$bin" --frames "$2" "$1" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

# x86 budget per frame (instructions).
budget() {
    echo 1500000
}

printf '%-12s %14s %12s\n' frame "instr/frame" budget
for kind in "${kinds[@]}"; do
    base=$(count "$kind" "$frames")
    more=$(count "$kind" $((2 * frames)))
    printf '%-12s %14d %12d\n' "$kind" $(((more - base) / frames)) "$(budget "$kind")"
done
