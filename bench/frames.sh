#!/usr/bin/env bash
# Instructions of every presented frame of the bench_frames sessions, with
# the largest, the 99th percentile and the median per session (millions).
#
#   bench/frames.sh x86 [SESSION...]      callgrind, the build in build/
#   bench/frames.sh armel|armhf [SESSION...]
#                                         qemu-arm with bench/qemu_count.c,
#                                         the cross build in build-<abi>/
#
# Every session of `bench_frames --list` runs unless SESSIONs are given.
# SCRAWLIX_BUILD_DIR names another build folder; SCRAWLIX_BENCH_FRAMES
# another bench_frames binary of it (a copy kept for a before-and-after
# comparison). bench_frames runs from its build folder's bench/ (the source
# paths the compiler recorded are relative there when ccache's base_dir is
# set).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-}
shift || true
case "$target" in
x86) build=${SCRAWLIX_BUILD_DIR:-$here/build} ;;
armel) triplet=arm-linux-gnueabi cpu=arm926 ;;	# as in cmake/toolchain-<abi>.cmake
armhf) triplet=arm-linux-gnueabihf cpu=cortex-a7 ;;
*) echo "usage: $0 x86|armel|armhf [SESSION...]" >&2; exit 2 ;;
esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "$target" = x86 ]; then
  . "$here/bench/need_bench.sh"
  need_bench "$build" bench_frames
  cmake --build "$build" --target bench_frames artwork -j2 >/dev/null
  bin=${SCRAWLIX_BENCH_FRAMES:-$build/bench/bench_frames}
  list() { "$bin" --list; }
  # run SESSION: the instructions of each frame into $tmp/frames.
  run() {
    rm -f "$tmp"/cg.out*
    (cd "$build/bench" && valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" \
      --dump-instr=no --dump-line=no "$bin" "$1" >"$tmp/log" 2>&1) ||
      { echo "frames: bench_frames $1 failed:" >&2; tail -5 "$tmp/log" >&2; exit 1; }
    # cg.out.1 holds the way to the first mark, each later dump one frame;
    # the last file (cg.out, at exit) the rest.
    local n
    n=$(find "$tmp" -name 'cg.out.*' | wc -l)
    : >"$tmp/frames"
    for ((i = 2; i <= n; i++)); do
      awk '/^(summary|totals):/ { print $2; exit }' "$tmp/cg.out.$i" >>"$tmp/frames"
    done
  }
  kind=per-frame
else
  build=${SCRAWLIX_BUILD_DIR:-$here/build-$target}
  sysroot=$build/sysroot
  if [ ! -f "$build/CMakeCache.txt" ] || [ ! -d "$sysroot/usr/include" ]; then
    bash "$here/scripts/cross.sh" "$target"
  fi
  cmake --build "$build" --target bench_frames artwork -j2 >/dev/null
  tools=$here/build-arm-tools
  plugin=$tools/libqemu_count.so
  if [ ! -f "$plugin" ] || [ "$here/bench/qemu_count.c" -nt "$plugin" ]; then
    bash "$here/bench/qemu_plugin_header.sh" "$tools"
    gcc -O2 -Wall -Wextra -shared -fPIC -I"$tools" -o "$plugin" "$here/bench/qemu_count.c"
  fi
  bin=${SCRAWLIX_BENCH_FRAMES:-$build/bench/bench_frames}
  list() { qemu-arm -cpu "$cpu" -L "$sysroot" "$bin" --list; }
  run() {
    (cd "$build/bench" && qemu-arm -cpu "$cpu" -L "$sysroot" -E SDL_VIDEODRIVER=dummy -E SDL_AUDIODRIVER=dummy \
      -plugin "$plugin,out=$tmp/count,marks=$tmp/frames" "$bin" "$1" >"$tmp/log" 2>&1) ||
      { echo "frames: bench_frames $1 failed:" >&2; tail -5 "$tmp/log" >&2; exit 1; }
  }
  kind=cumulative
  : "$triplet"
fi

if [ $# -gt 0 ]; then
  sessions=("$@")
else
  mapfile -t sessions < <(list)
fi
echo "$target: millions of instructions per presented frame"
printf '%-14s %6s %9s %9s %9s %6s\n' session frames max p99 median '>5M'
for s in "${sessions[@]}"; do
  run "$s"
  python3 "$here/bench/frame_stats.py" "$s" "$kind" "$tmp/frames"
done
