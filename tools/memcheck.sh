#!/usr/bin/env bash
# The game in a real window (a private Xvfb) under valgrind's memcheck: start-
# up, the editor with a stroke drawn, back to the menu and exit. Fails on any
# memory error and on any definite leak that the third-party suppressions in
# tools/sanitizer/valgrind.supp do not cover, so a report in our code stands
# out. The log is kept in <build-dir>/memcheck.log.
#
#   tools/memcheck.sh [build-dir]
#   tools/memcheck.sh --asan [build-dir]   a -DSCRAWLIX_SANITIZE=ON build (default
#                                          build-san) run as it is, LeakSanitizer with
#                                          tools/sanitizer/lsan.supp
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
asan=0
if [ "${1:-}" = --asan ]; then
	asan=1
	shift
fi
if [ "$asan" = 1 ]; then
	build=$(cd "${1:-$here/build-san}" && pwd)
else
	build=$(cd "${1:-$here/build}" && pwd)
fi
game=$build/src/scrawlix
log=$build/memcheck.log
[ -x "$game" ] || { echo "no game binary at $game (build first)" >&2; exit 1; }
[ -f "$here/data/blackboard.jpg" ] || { echo "data/ has no artwork (build first)" >&2; exit 1; }

work=$(mktemp -d)
ln -s "$here/data" "$work/data"
mkdir "$work/levels"

. "$here/tools/xvfb_game.sh"
xvfb_start 640x480
if [ "$asan" = 1 ]; then
	export ASAN_OPTIONS=detect_leaks=1:exitcode=3:log_path=$log
	export LSAN_OPTIONS=suppressions=$here/tools/sanitizer/lsan.supp
	rm -f "$log".*
	game_start "$work" "$game" --scale 1 --mute --dir "$work"
else
	game_start "$work" valgrind --tool=memcheck --error-exitcode=3 --leak-check=full \
		--errors-for-leak-kinds=definite --show-leak-kinds=definite \
		--suppressions="$here/tools/sanitizer/valgrind.supp" --log-file="$log" \
		"$game" --scale 1 --mute --dir "$work"
fi

key() { xdotool key --delay 300 "$@"; sleep 2; }
key Down Return
xdotool mousemove 40 150 mousedown 1 mousemove 120 150 mousemove 200 150 mouseup 1
sleep 2
key Escape
# q leaves from the menu; the second press confirms (unsaved changes)
xdotool key --delay 400 q q
for _ in $(seq 600); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$game_pid" || status=$?
game_pid=
cat "$log"* 2>/dev/null | grep -E "ERROR SUMMARY|definitely lost|ERROR: |SUMMARY: " || true
if [ "$status" -ne 0 ]; then
	echo "memcheck: the game ended with status $status (see $log)" >&2
	exit 1
fi
echo "memcheck: no errors"
