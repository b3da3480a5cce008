#!/usr/bin/env bash
# Plays the game in a real window under Xvfb, drives it with xdotool and
# takes screenshots of every screen into docs/screenshots/.
# Usage: tools/screenshots.sh [build-dir]   (default: build/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
game=$build/src/scrawlix
out=$here/docs/screenshots
[ -x "$game" ] || { echo "no game binary at $game (build first)" >&2; exit 1; }
[ -f "$here/data/blackboard.jpg" ] || { echo "data/ has no artwork (build first)" >&2; exit 1; }
mkdir -p "$out"

# A scratch working folder: the artwork, and no levels (a new install: the
# slots start empty).
work=$(mktemp -d)
ln -s "$here/data" "$work/data"
mkdir "$work/levels"

. "$here/tools/xvfb_game.sh"
xvfb_start 320x240
game_start "$work" "$game" --scale 1

key() { xdotool key --delay 80 "$@"; sleep 0.3; }
shot() { sleep "${2:-0.5}"; import -window root -crop 320x240+0+0 +repage "$out/$1.png"; echo "$out/$1.png"; }
# stroke x0 y0 x1 y1 ...: drag with the left button through the points.
stroke() {
	xdotool mousemove "$1" "$2"; sleep 0.1
	xdotool mousedown 1; sleep 0.1
	local px=$1 py=$2; shift 2
	while [ $# -ge 2 ]; do
		local tx=$1 ty=$2; shift 2
		for s in 1 2 3 4 5 6 7 8; do
			xdotool mousemove $((px + (tx - px) * s / 8)) $((py + (ty - py) * s / 8)); sleep 0.03
		done
		px=$tx py=$ty
	done
	xdotool mouseup 1; sleep 0.2
}
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }

# Main menu.
shot menu
# The slot dialog of a new install: eight empty slots.
key Down Return
key l
shot slots_empty 1
key Escape Escape Up
# Options: type a name, pick a colour (yellow).
key Down Down Return
key P l a y e r space O n e
key Down Right Right Right Right
shot options
key Escape
# Level editor: a slope down to a floor, a decorative roof, start and goal.
key Up Return
stroke 15 160 110 190 200 205 305 205
key Tab 6
stroke 230 70 265 45 300 70
key Tab 3
key Home
click 45 100
key End
click 285 150
key space
shot editor
key h
shot editor_help
key h
# Save into slot 4 (index 3), then a second level into slot 1.
key s Down Down Down Return
sleep 0.5
key c 2
stroke 10 140 160 210 310 140
key Home
click 40 100
key End
click 290 100
key s Return
sleep 0.5
key l
shot slots 1
key Down Down Down Return
# Play slot 4 from the menu; walk right once the ragdoll has landed.
key Escape Up Return
sleep 3
xdotool keydown Right
shot game 1.2
xdotool keyup Right
key Escape
# A level whose goal lies right under the drop: "well done!" and the time.
key Up Up Up Down Return
key c 7
stroke 10 200 110 200 210 200 310 200
key Home
click 150 150
key End
click 156 150
key s Down Down Return
sleep 0.5
key Escape Up Return
shot well_done 2
sleep 4
shot menu_again 0.5
