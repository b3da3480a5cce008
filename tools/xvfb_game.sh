# shellcheck shell=bash
# Sourced by the tools that play the game in a real window: a private Xvfb
# display, the game started in a scratch folder, and a clean-up on exit.
#
#   xvfb_start WxH            starts Xvfb (-noreset) on a display checked to
#                             be free, exports DISPLAY and waits until it
#                             answers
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

# A display is free when nothing holds its lock file or its socket (a lock
# left by a server that died is stale: its process is gone). The server runs
# with -noreset, so it does not reset (and drop the game's connection) when
# its first client disconnects.
_xvfb_display_free() {
	local n=$1 lock=/tmp/.X$1-lock pid
	[ -e "/tmp/.X11-unix/X$n" ] && return 1
	if [ -e "$lock" ]; then
		pid=$(tr -d ' \n' <"$lock" 2>/dev/null || true)
		[ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && return 1
	fi
	return 0
}

xvfb_start() {
	local n tries=0
	n=$((90 + RANDOM % 100))
	until _xvfb_display_free "$n"; do
		n=$((90 + (n - 89) % 400))
		tries=$((tries + 1))
		[ "$tries" -lt 400 ] || { echo "no free X display from :90 to :489" >&2; exit 1; }
	done
	Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
	xvfb_pid=$!
	export DISPLAY=:$n
	for _ in $(seq 100); do
		xdotool getmouselocation >/dev/null 2>&1 && return 0
		kill -0 "$xvfb_pid" 2>/dev/null || break
		sleep 0.1
	done
	echo "Xvfb did not start on :$n" >&2
	exit 1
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
