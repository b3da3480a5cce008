#!/usr/bin/env bash
# A handheld bundle: one folder and one archive to copy onto the card.
#
#   scripts/bundle.sh armel|armhf
#
# Cross-builds the program (scripts/cross.sh, program and artwork only), then
# makes dist/scrawlix-<abi>/ and dist/scrawlix-<abi>.tar.gz holding
#
#   scrawlix.gpe   launcher: runs the game from its own folder (any working
#                  folder; on a GP2X it returns to the menu afterwards)
#   scrawlix       the program
#   lib/           every shared library it needs, the C library's loader too
#   data/          artwork, sound effects, font and the built-in levels
#   levels/        empty: the player's eight slots
#   README.txt     the controls
#
# Libraries travel with the program instead of being linked statically:
# Debian has no static SDL 1.2 and its dependencies, and a statically linked
# glibc still wants its own shared parts at run time. A handheld's firmware
# has much older libraries than the Debian 12 ones the program is built
# against (and no Chipmunk at all), so the bundle does not use any of them:
# the launcher starts the bundled loader with --library-path lib/, and only
# the kernel comes from the device.
#
# Finally the bundle is checked under qemu-arm from an unrelated folder: a
# copy unpacked from the archive must print its version, start headless
# (SDL's dummy video driver) without writing anything into levels/, and quit
# with status 0.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/abi.sh" "${1:-}" "armel|armhf"

SCRAWLIX_BUILD_DIR=$build SCRAWLIX_CROSS_TARGETS="scrawlix artwork levels" \
  bash "$here/scripts/cross.sh" "$abi"
exe=$build/src/scrawlix
[ -x "$exe" ] || { echo "bundle: no $exe" >&2; exit 1; }

name=scrawlix-$abi
dist=$here/dist
out=$dist/$name
rm -rf "$out" "$dist/$name.tar.gz"
mkdir -p "$out/lib" "$out/data" "$out/levels"
cp "$exe" "$out/scrawlix"
"$triplet-strip" "$out/scrawlix"
for f in blackboard.jpg blackboard_pow2.jpg crayle.png falloff3.png crayle.ttf snd_chalk.wav snd_move.wav \
  snd_take.wav snd_question.wav snd_landing.wav snd_step.wav snd_fellout.wav snd_cheer.wav snd_undo.wav; do
  cp "$here/data/$f" "$out/data/"
done
mkdir "$out/data/levels"
cp "$here"/data/levels/*.lvl "$here"/data/levels/*.lvl.png "$out/data/levels/"

# The shared libraries, found in the sysroot by their NEEDED entries.
find_lib() {
  local d
  # (libpulse finds its private libpulsecommon through its RUNPATH, pulseaudio/)
  for d in "$sysroot/lib/$triplet" "$sysroot/usr/lib/$triplet" "$sysroot/usr/lib/$triplet/pulseaudio" "$sysroot/lib" "$sysroot/usr/lib"; do
    if [ -e "$d/$1" ]; then echo "$d/$1"; return 0; fi
  done
  return 1
}
needed() { "$triplet-readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
queue=("$out/scrawlix")
while [ ${#queue[@]} -gt 0 ]; do
  f=${queue[0]}
  queue=("${queue[@]:1}")
  for lib in $(needed "$f"); do
    [ -e "$out/lib/$lib" ] && continue
    src=$(find_lib "$lib") || { echo "bundle: $lib not found in $sysroot" >&2; exit 1; }
    cp -L "$src" "$out/lib/$lib"
    "$triplet-strip" --strip-unneeded "$out/lib/$lib" 2>/dev/null || true
    queue+=("$out/lib/$lib")
  done
done
interp=$("$triplet-readelf" -l "$out/scrawlix" | sed -n 's/.*interpreter: \(.*\)\]/\1/p')
loader=$(basename "$interp")
cp -L "$sysroot$interp" "$out/lib/$loader"
chmod +x "$out/lib/$loader"

cat > "$out/scrawlix.gpe" <<LAUNCHER
#!/bin/sh
# Starts Scrawlix from this folder with the libraries beside it.
# SCRAWLIX_EMULATOR (e.g. qemu-arm) runs it on another machine for testing.
here=\$(cd "\$(dirname "\$0")" && pwd)
cd "\$here"
status=0
\${SCRAWLIX_EMULATOR:-} "\$here/lib/$loader" --library-path "\$here/lib" "\$here/scrawlix" "\$@" || status=\$?
# Back to the GP2X menu, as its launchers do.
if [ -z "\${SCRAWLIX_EMULATOR:-}" ] && [ -x /usr/gp2x/gp2xmenu ]; then
  cd /usr/gp2x && exec ./gp2xmenu
fi
exit \$status
LAUNCHER
chmod +x "$out/scrawlix.gpe"

cat > "$out/README.txt" <<'README'
Scrawlix - draw chalk strokes on a blackboard, walk a ragdoll to the goal.

Copy this folder onto the card and start scrawlix.gpe. Your levels are kept
in levels/ beside it (eight slots, empty at first); the built-in levels
come with the game in data/levels/.

GP2X controls
  Menu:    stick up/down choose, B takes the entry, X leaves.
  Editor:  hold R and move the stick to draw; hold Y and move to pan;
           A toggles collidable / decorative strokes; stick click picks the
           next crayon colour; volume down, then R: place the start;
           volume up, then R: place the goal; L clears the level;
           Select saves into a slot; Start loads one; X back to the menu.
  Slots:   stick up/down choose, B takes the slot, X back.
  Game:    stick left/right walk the ragdoll; X back to the menu.
           Reach the goal to see "well done!" and your time.
README

(cd "$dist" && tar -czf "$name.tar.gz" "$name")
echo "bundle: $out and $dist/$name.tar.gz ($(du -sh "$out" | cut -f1))"

# ---- check under qemu from an unrelated folder ----
if ! command -v qemu-arm >/dev/null; then
  echo "bundle: no qemu-arm, bundle not checked" >&2
  exit 0
fi
tmp=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
mkdir "$tmp/card" "$tmp/elsewhere"
tar -xzf "$dist/$name.tar.gz" -C "$tmp/card"
cd "$tmp/elsewhere"
export SCRAWLIX_EMULATOR=qemu-arm
# Nothing from the build machine's or the sysroot's library folders.
unset QEMU_LD_PREFIX LD_LIBRARY_PATH
v=$("$tmp/card/$name/scrawlix.gpe" --version)
[ "$v" = "scrawlix 0.1" ] || { echo "bundle check: --version said '$v'" >&2; exit 1; }
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/card/$name/scrawlix.gpe" 2>"$tmp/stderr" &
pid=$!
# Still running after some seconds under the emulator: started (a failed
# start-up ends at once).
for _ in $(seq 80); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { cat "$tmp/stderr" >&2; echo "bundle check: the game did not keep running" >&2; exit 1; }
[ -z "$(ls -A "$tmp/card/$name/levels")" ] || { echo "bundle check: start-up wrote into levels/" >&2; exit 1; }
n=$(find "$tmp/card/$name/data/levels" -name '*.lvl' | wc -l)
[ "$n" -ge 24 ] || { echo "bundle check: $n built-in levels in data/levels" >&2; exit 1; }
# The game quits on SIGTERM; the launcher (a shell waiting for it) would die
# of it instead, so the signal goes to the launcher's child.
pkill -TERM -P "$pid" || kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { cat "$tmp/stderr" >&2; echo "bundle check: exit status $status" >&2; exit 1; }
echo "bundle: checked under qemu-arm from $tmp/elsewhere: version, start-up, built-in levels, empty slots, quit"
