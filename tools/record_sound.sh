#!/usr/bin/env bash
# Records what the game plays, in a real window under Xvfb, through SDL's disk
# audio driver, while xdotool draws a level, saves it (a question), plays it
# to the goal, and prints the recording's level per 100 ms beside the events
# sent at those times.
# Usage: tools/record_sound.sh [build-dir] [recording.raw]
#   (default: build/ and a temporary file; the recording is 16-bit signed
#   mono at 22050 Hz, as the game opens its audio)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
game=$build/src/scrawlix
[ -x "$game" ] || { echo "no game binary at $game (build first)" >&2; exit 1; }
[ -f "$build/data/snd_chalk.wav" ] || { echo "$build/data has no sound effects (build first)" >&2; exit 1; }

work=$(mktemp -d)
ln -s "$build/data" "$work/data"
mkdir "$work/levels"
raw=${2:-$work/recording.raw}
events=$work/events.txt

. "$here/tools/xvfb_game.sh"
xvfb_start 320x240
# The disk driver writes each 512-sample buffer and then waits: 23 ms keeps
# the recording's clock near the wall clock.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$raw SDL_DISKAUDIODELAY=23
game_start "$work" "$game" --scale 1
# The recording began when the audio opened, before game_start's wait: the
# file's length tells how far it has got.
rec_now() { echo "scale=2; $(stat -c %s "$raw") / 44100" | bc; }
mark() { echo "$(rec_now) $*" >> "$events"; }

key() { xdotool key --delay 150 "$@"; sleep 0.4; }
stroke() {
	xdotool mousemove "$1" "$2"; sleep 0.1
	xdotool mousedown 1; sleep 0.1
	local px=$1 py=$2; shift 2
	while [ $# -ge 2 ]; do
		local tx=$1 ty=$2; shift 2
		for s in $(seq 1 20); do
			xdotool mousemove $((px + (tx - px) * s / 20)) $((py + (ty - py) * s / 20)); sleep 0.04
		done
		px=$tx py=$ty
	done
	xdotool mouseup 1; sleep 0.3
}
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }

sleep 1
mark "menu: Down Down Up Up (move ticks)"
key Down Down Up Up
sleep 0.5
mark "menu: Down Return (take) -> editor"
key Down Return
key c c
sleep 0.5
mark "editor: floor stroke (chalk, ~0.9 s)"
stroke 20 180 300 180
sleep 0.5
mark "editor: scribble then u (chalk, undo)"
stroke 200 60 260 80
key u
sleep 0.5
xdotool key Home; sleep 0.2; click 60 120
xdotool key End; sleep 0.2; click 140 170
sleep 0.5
mark "editor: s Return Return (take, question, take)"
key s Return
key Return
sleep 0.8
mark "Esc, Up, Return: start game (take); drop -> landing"
key Escape Up Return
sleep 2.5
mark "game: hold Right (steps) -> goal (cheer)"
xdotool keydown Right
sleep 4
xdotool keyup Right
mark "released Right"
sleep 3
mark "end"
sleep 0.3

python3 - "$raw" "$events" <<'PY'
import math, struct, sys
raw, events = sys.argv[1], sys.argv[2]
data = open(raw, 'rb').read()
s = struct.unpack('<%dh' % (len(data) // 2), data[: len(data) // 2 * 2])
marks = []
for line in open(events):
    t, what = line.split(' ', 1)
    marks.append((float(t), what.strip()))
win = 2205  # 100 ms
print('%6s %7s %6s  %s' % ('t (s)', 'RMS', 'dBFS', 'event sent (recording time)'))
for i in range(0, len(s) // win):
    seg = s[i * win:(i + 1) * win]
    rms = math.sqrt(sum(x * x for x in seg) / win)
    db = 20 * math.log10(rms / 32768) if rms > 0 else -120
    t = i * 0.1
    note = '; '.join(w for (mt, w) in marks if t <= mt < t + 0.1)
    bar = '#' * max(0, int((db + 70) / 2)) if rms > 0 else ''
    print('%6.1f %7.0f %6.1f  %-26s %s' % (t, rms, db, bar, note))
PY
