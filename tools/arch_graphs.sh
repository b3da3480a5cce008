#!/usr/bin/env bash
# Draws the README's architecture pictures from the code, into
# docs/architecture/:
#   layers.svg  the targets and what each links: CMake's target graph
#               (cmake --graphviz, configure only, in a scratch folder),
#               filtered by tools/layers_graph.py, links implied by others
#               left out (tred);
#   frame.svg   one frame of the game screen (bench_screens --frames 1 game)
#               under callgrind, its call tree from the measured frame down
#               to the functions worth 2 % of it (tools/frame_graph.py).
#
#   tools/arch_graphs.sh [BUILD_DIR]
#
# BUILD_DIR is a build configured with -DSCRAWLIX_BENCH=ON (default: build/;
# bench_screens is built there if missing). Needs graphviz and valgrind
# (scripts/setup.sh installs both).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$here/docs/architecture
mkdir -p "$out"
for tool in dot tred; do
  command -v "$tool" >/dev/null || { echo "arch_graphs: $tool not found (graphviz)" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The layers: only our own targets, without the per-target files.
cat >"$tmp/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
OPTIONS
cmake -S "$here" -B "$tmp" -DBUILD_TESTING=OFF -DSCRAWLIX_BENCH=OFF \
  --graphviz="$tmp/targets.dot" >/dev/null
python3 "$here/tools/layers_graph.py" <"$tmp/targets.dot" | tred >"$tmp/layers.dot"
dot -Tsvg "$tmp/layers.dot" >"$out/layers.svg"

# One frame of the game.
# shellcheck source=bench/need_bench.sh
. "$here/bench/need_bench.sh"
need_bench "$build" bench_screens
# From its build folder, where a relative __FILE__ (ccache's base_dir) still
# leads to data/.
(cd "$build/bench" && valgrind --tool=callgrind --callgrind-out-file="$tmp/frame.cg" --collect-atstart=no \
  '--toggle-collect=*measured_frames*' ./bench_screens --frames 1 game >/dev/null 2>&1)
python3 "$here/tools/frame_graph.py" "$tmp/frame.cg" 'measured_frames' 0.02 >"$tmp/frame.dot"
dot -Tsvg "$tmp/frame.dot" >"$out/frame.svg"
echo "arch_graphs: $out/layers.svg, $out/frame.svg"
