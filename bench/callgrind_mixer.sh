#!/usr/bin/env bash
# Instructions of one frame of audio (368 samples, three voices) in the mixer,
# counted by callgrind.
#
#   bench/callgrind_mixer.sh [BUILD_DIR] [FRAMES]
#
# Runs bench_mixer with 1 frame and with 1 + FRAMES frames (default 100); the
# difference divided by FRAMES is the cost of one frame.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
frames=${2:-100}
bin=$build/bench/bench_mixer
[ -x "$bin" ] || { echo "no $bin (configure with -DSCRAWLIX_BENCH=ON and build)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" "$bin" "$@" >/dev/null 2>&1 || true
    awk '/^(summary|totals):/ { print $2; exit }' "$tmp/cg.out"
}
one=$(count --frames=1)
many=$(count --frames=$((frames + 1)))
echo "mixer: $(((many - one) / frames)) instructions per frame (368 samples, 3 voices)"
