#!/usr/bin/env bash
# install_test.sh BUILD_DIR CMAKE: installs the build into a temporary
# prefix, checks the installed files, then starts the installed launcher
# headless from an unrelated folder with a fresh XDG data folder: it must
# make the levels folder and leave it empty (the slots are the player's),
# keep running until told to quit and then exit with status 0.
set -euo pipefail
build=$1
cmake=${2:-cmake}
tmp=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }

for f in bin/scrawlix libexec/scrawlix/scrawlix \
         share/scrawlix/data/blackboard.jpg share/scrawlix/data/blackboard_pow2.jpg \
         share/scrawlix/data/crayle.png share/scrawlix/data/falloff3.png share/scrawlix/data/crayle.ttf \
         share/scrawlix/data/snd_chalk.wav share/scrawlix/data/snd_cheer.wav \
         share/applications/scrawlix.desktop share/man/man6/scrawlix.6; do
    [ -s "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/bin/scrawlix" ] || fail "launcher not executable"
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/scrawlix.png
    [ -s "$icon" ] || fail "icon $size missing"
    # PNG signature, then the IHDR width and height.
    dims=$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')
    want=$(printf '%08x%08x' "$size" "$size")
    [ "$dims" = "$want" ] || fail "icon $size is $dims"
done
# The built-in levels, each with its thumbnail.
n=0
for lvl in "$prefix"/share/scrawlix/data/levels/*.lvl; do
    if [ ! -s "$lvl" ] || [ ! -s "$lvl.png" ]; then fail "$lvl or its thumbnail missing"; fi
    n=$((n + 1))
done
[ "$n" -ge 24 ] || fail "$n built-in levels installed"
grep -qx 'Exec=scrawlix' "$prefix/share/applications/scrawlix.desktop" || fail "desktop entry Exec"
grep -qx 'Icon=scrawlix' "$prefix/share/applications/scrawlix.desktop" || fail "desktop entry Icon"
grep -q '^\.TH SCRAWLIX 6' "$prefix/share/man/man6/scrawlix.6" || fail "man page header"

mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$prefix/bin/scrawlix" --version | grep -q '^scrawlix ' || fail "--version of the installed program"
status=0
XDG_DATA_HOME=$tmp/xdg "$prefix/bin/scrawlix" --bogus 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "unknown option gave status $status"

# The installation moved elsewhere still starts (the launcher finds its
# prefix from its own place).
mv "$prefix" "$tmp/moved"
prefix=$tmp/moved
XDG_DATA_HOME=$tmp/xdg "$prefix/bin/scrawlix" 2>"$tmp/stderr" &
pid=$!
levels=$tmp/xdg/scrawlix/levels
for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -d "$levels" ] || { cat "$tmp/stderr" >&2; fail "no levels folder $levels"; }
[ "$(find "$levels" -mindepth 1 -maxdepth 1 | wc -l)" = 0 ] || fail "levels folder not empty: $(ls -A "$levels")"
kill -0 "$pid" 2>/dev/null || { cat "$tmp/stderr" >&2; fail "the game did not keep running"; }
# SDL turns SIGTERM into a quit event: the game exits with status 0.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { cat "$tmp/stderr" >&2; fail "exit status $status after the quit"; }
[ "$(readlink "$tmp/xdg/scrawlix/data")" = "$prefix/share/scrawlix/data" ] || fail "data link"
echo "install test passed"
