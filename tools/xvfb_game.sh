# shellcheck shell=bash
# Sourced by the tools that play the game in a real window: a private Xvfb
# display, the game started in a scratch folder, and a clean-up on exit.
#
#   xvfb_start WxH            starts Xvfb on a free-looking display, exports
#                             DISPLAY and waits until it answers
#   game_start DIR GAME ARGS  starts GAME in DIR (output discarded), sets
#                             game_pid and waits for its window (win)
# The caller sets work= (a scratch folder) before; the EXIT trap stops the
# game and the server and removes $work.

game_pid=
xvfb_pid=
_xvfb_game_cleanup() {
	if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
	if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
	wait 2>/dev/null || true
	[ -n "${work:-}" ] && rm -rf "$work"
}
trap _xvfb_game_cleanup EXIT

xvfb_start() {
	local disp=:$((90 + RANDOM % 100))
	Xvfb "$disp" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
	xvfb_pid=$!
	export DISPLAY=$disp
	for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

# The window is named "Scrawlix" ("graphics test" in older builds).
game_start() {
	local dir=$1
	shift
	(cd "$dir" && exec "$@") >/dev/null 2>&1 &
	game_pid=$!
	win=
	for _ in $(seq 300); do
		win=$(xdotool search --name 'Scrawlix|graphics test' 2>/dev/null | head -n1 || true)
		[ -n "$win" ] && break
		sleep 0.1
	done
	[ -n "$win" ] || { echo "the game window did not appear" >&2; exit 1; }
	sleep 1
}
