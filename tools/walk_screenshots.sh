#!/usr/bin/env bash
# Plays the built-in level "stairs" (copied into slot 5) in a real window under Xvfb with Right
# held from the start, and takes four screenshots of the walk up the second
# flight into docs/screenshots/walk_stairs_1.png ... walk_stairs_4.png.
# Usage: tools/walk_screenshots.sh [build-dir]   (default: build/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
game=$build/src/scrawlix
out=$here/docs/screenshots
[ -x "$game" ] || { echo "no game binary at $game (build first)" >&2; exit 1; }
[ -f "$here/data/blackboard.jpg" ] || { echo "data/ has no artwork (build first)" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
ln -s "$here/data" "$work/data"
mkdir "$work/levels"
cp "$here/data/levels/stairs_up.lvl" "$work/levels/level5.lvl"
cp "$here/data/levels/stairs_up.lvl.png" "$work/levels/level5.lvl.png"

. "$here/tools/xvfb_game.sh"
xvfb_start 320x240
game_start "$work" "$game" --scale 1

key() { xdotool key --delay 80 "$@"; sleep 0.3; }
# The editor loads slot index 5; back to the menu; start game.
key Down Return
key l
key Down Down Down Down Down Return
key Escape
key Up Up Up Up Return
xdotool keydown Right
start=$(date +%s.%N)
# Down the first flight takes some 6 s; the shots follow the way up.
n=1
for at in 7.0 7.5 8.0 8.5; do
	sleep "$(echo "$start + $at - $(date +%s.%N)" | bc | sed 's/^-.*/0/')"
	import -window root -crop 320x240+0+0 +repage "$out/walk_stairs_$n.png"
	echo "$out/walk_stairs_$n.png"
	n=$((n + 1))
done
xdotool keyup Right
