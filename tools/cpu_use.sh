#!/usr/bin/env bash
# CPU use of the game sitting at one screen, as a player leaves it: the
# game runs in a real window under Xvfb (WxH, default 1280x1024), is driven
# to the screen with xdotool, left alone for 3 s and then measured over 10 s
# from /proc/PID/stat (user + system time of the game's process; the X
# server's own work is not counted).
#
#   tools/cpu_use.sh GAME menu|editor|game [WxH] [game options...]
#
# The game runs in a scratch folder with the artwork of this checkout and,
# for "game", the built-in level "a walk" copied into slot 0 (the ragdoll
# lands and stands; nobody walks it to the goal). Prints "<screen> <percent>".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
game=$(readlink -f "$1")
screen=$2
size=${3:-1280x1024}
shift $(( $# >= 3 ? 3 : 2 ))

work=$(mktemp -d)
ln -s "$here/data" "$work/data"
mkdir "$work/levels"
if [ "$screen" = game ]; then
	cp "$here/data/levels/walk.lvl" "$work/levels/level0.lvl"
fi

. "$here/tools/xvfb_game.sh"
xvfb_start "$size"
game_start "$work" "$game" "$@"
pid=$game_pid
xdotool mousemove 5 5
key() { xdotool key --delay 80 "$@"; sleep 0.3; }
case $screen in
menu) ;;
editor) key Down Return ;;
game) key Return ;;
*) echo "unknown screen $screen" >&2; exit 2 ;;
esac
sleep 3
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Which window is it: its size (the screen's name shows in the picture).
xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: /window /p' >&2
t0=$(ticks)
sleep 10
t1=$(ticks)
hz=$(getconf CLK_TCK)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$screen" 'BEGIN { printf "%s %.1f\n", s, d * 100.0 / hz / 10 }'
