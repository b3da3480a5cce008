#!/usr/bin/env bash
# ARM instructions per frame of each bench_screens frame kind, counted under
# qemu-arm by a small TCG plugin (bench/qemu_count.c), with the functions that
# cost the most.
#
#   bench/arm_frames.sh armel|armhf [FRAMES] [TOP] [KIND...]
#
# Uses the cross build in build-<abi>/ (or $SCRAWLIX_BUILD_DIR), made by
# scripts/cross.sh if it is missing. Every frame kind bench_screens --list
# prints runs twice, with FRAMES (default 20) and 2 x FRAMES frames; the
# difference divided by FRAMES is the cost of one frame without start-up.
# Given KINDs, only those are counted.
# TOP (default 5) functions are listed per kind; library functions are named
# from their exported symbols only (Debian's libraries are stripped).
# The plugin is built once into build-arm-tools/ against qemu-plugin.h from
# Debian's qemu source package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
abi=${1:-}
case "$abi" in
armel) triplet=arm-linux-gnueabi cpu=arm926 ;;	# as in cmake/toolchain-<abi>.cmake
armhf) triplet=arm-linux-gnueabihf cpu=cortex-a7 ;;
*) echo "usage: $0 armel|armhf [FRAMES] [TOP]" >&2; exit 2 ;;
esac
frames=${2:-20}
top=${3:-5}
shift $(($# < 3 ? $# : 3))
build=${SCRAWLIX_BUILD_DIR:-$here/build-$abi}
sysroot=$build/sysroot
bin=$build/bench/bench_screens

if [ ! -f "$build/CMakeCache.txt" ] || [ ! -d "$sysroot/usr/include" ]; then
  bash "$here/scripts/cross.sh" "$abi"
fi
cmake --build "$build" --target bench_screens artwork -j "$(nproc)" >/dev/null

tools=$here/build-arm-tools
plugin=$tools/libqemu_count.so
if [ ! -f "$plugin" ] || [ "$here/bench/qemu_count.c" -nt "$plugin" ]; then
  bash "$here/bench/qemu_plugin_header.sh" "$tools"
  gcc -O2 -Wall -Wextra -shared -fPIC -I"$tools" -o "$plugin" "$here/bench/qemu_count.c"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run KIND FRAMES OUT: one counted run; OUT.count and OUT.log.
run() {
  qemu-arm -cpu "$cpu" -L "$sysroot" -E LD_DEBUG=files -E LD_SHOW_AUXV=1 \
    -E SDL_VIDEODRIVER=dummy -E SDL_AUDIODRIVER=dummy \
    -plugin "$plugin,out=$3.count" "$bin" --frames "$2" "$1" >"$3.log" 2>&1 ||
    { echo "arm_frames: bench_screens --frames $2 $1 failed:" >&2; tail -5 "$3.log" >&2; exit 1; }
}

if [ $# -gt 0 ]; then
  kinds=("$@")
else
  mapfile -t kinds < <(qemu-arm -cpu "$cpu" -L "$sysroot" "$bin" --list)
fi
[ ${#kinds[@]} -gt 0 ] || { echo "arm_frames: bench_screens lists no frame kinds" >&2; exit 1; }
echo "ARM instructions per frame, $abi ($frames and $((2 * frames)) frames, difference / $frames)"
for kind in "${kinds[@]}"; do
  run "$kind" "$frames" "$tmp/a"
  run "$kind" $((2 * frames)) "$tmp/b"
  python3 "$here/bench/arm_frames.py" "$triplet-nm" "$sysroot" "$bin" "$frames" "$top" "$tmp/a" "$tmp/b" |
    sed "1s/^/$(printf '%-10s' "$kind") /"
done
