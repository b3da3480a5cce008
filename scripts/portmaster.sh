#!/usr/bin/env bash
# A port for today's ARM Linux handhelds, in PortMaster's layout.
#
#   scripts/portmaster.sh arm64|armhf
#
# Cross-builds the program (scripts/cross.sh, program and data only), then
# makes dist/scrawlix-port-<abi>/ and dist/scrawlix-port-<abi>.zip holding
#
#   Scrawlix.sh          launcher: finds PortMaster's control folder when there
#                        is one (gamepad-to-keys helper), runs the game from
#                        its folder, levels and settings kept there
#   scrawlix/
#     scrawlix           the program
#     libs/              the C library's loader and every library the
#                        program needs, with SDL 1.2 as the compatibility
#                        library over SDL 2 (libsdl1.2-compat); SDL 2 itself
#                        is the device's
#     data/              the build's data folder
#     scrawlix.gptk      the gamepad-to-keys mapping for gptokeyb
#     port.json, README.md, gameinfo.xml, screenshot.png, licenses/
#
# Such devices run without X11 and show SDL 2 programs through KMS/DRM; the
# SDL 1.2 interface comes from the compatibility library, which loads the
# device's SDL 2 at run time.
#
# Finally the port is checked under qemu from an unrelated folder: unpacked
# from the zip, it must print its version, start with SDL 2's offscreen video
# driver (SDL 2 from Debian's package, standing in for the device's), find
# its levels folder beside itself (a damaged settings file left there is set
# aside, as for a player) and quit with status 0.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/abi.sh" "${1:-}" "arm64|armhf"
case "$abi" in
arm64) qemu=qemu-aarch64 cpu=cortex-a53 pm_arch=aarch64 ;;
armhf) qemu=qemu-arm cpu=cortex-a7 pm_arch=armhf ;;
*) echo "usage: $0 arm64|armhf" >&2; exit 2 ;;
esac

SCRAWLIX_BUILD_DIR=$build SCRAWLIX_CROSS_TARGETS="scrawlix game_data" \
  bash "$here/scripts/cross.sh" "$abi" -DSCRAWLIX_BENCH=OFF
exe=$build/src/scrawlix
[ -x "$exe" ] || { echo "portmaster: no $exe" >&2; exit 1; }

# The libraries of the device's side: the SDL 1.2 compatibility library (it
# goes into the port) and SDL 2 (only for the check: the device has its own).
device=$build/device-sysroot
# SDL 2 comes with everything Debian's build links it with (X11, Wayland,
# KMS/DRM, PulseAudio and ALSA libraries).
device_packages=(only:libsdl1.2-compat libsdl2-2.0-0)
stamp_text="$abi ${device_packages[*]} v2"
if [ "$(cat "$device/.scrawlix-sysroot" 2>/dev/null)" != "$stamp_text" ]; then
  bash "$here/scripts/make_sysroot.sh" "$abi" "$build/debs" "$device" "${device_packages[@]}"
  echo "$stamp_text" > "$device/.scrawlix-sysroot"
fi

name=scrawlix-port-$abi
dist=$here/dist
out=$dist/$name
game=$out/scrawlix
rm -rf "$out" "$dist/$name.zip"
mkdir -p "$game/libs" "$game/data" "$game/licenses"
cp "$exe" "$game/scrawlix"
"$triplet-strip" "$game/scrawlix"
cp -R "$build/data/." "$game/data/"

# The shared libraries by their NEEDED entries: SDL 1.2 from the device
# sysroot (the compatibility library), everything else from the build's.
# (Debian keeps the compatibility library in sdl12-compat/, beside the
# classic SDL 1.2 rather than in its place.)
find_lib() {
  local d dirs=("$sysroot/lib/$triplet" "$sysroot/usr/lib/$triplet" "$sysroot/lib" "$sysroot/usr/lib")
  if [ "$1" = libSDL-1.2.so.0 ]; then
    dirs=("$device/usr/lib/$triplet/sdl12-compat" "$device/usr/lib/$triplet")
  fi
  for d in "${dirs[@]}"; do
    if [ -e "$d/$1" ]; then echo "$d/$1"; return 0; fi
  done
  return 1
}
needed() { "$triplet-readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
queue=("$game/scrawlix")
while [ ${#queue[@]} -gt 0 ]; do
  f=${queue[0]}
  queue=("${queue[@]:1}")
  for lib in $(needed "$f"); do
    [ -e "$game/libs/$lib" ] && continue
    src=$(find_lib "$lib") || { echo "portmaster: $lib not found" >&2; exit 1; }
    cp -L "$src" "$game/libs/$lib"
    "$triplet-strip" --strip-unneeded "$game/libs/$lib" 2>/dev/null || true
    queue+=("$game/libs/$lib")
  done
done
interp=$("$triplet-readelf" -l "$game/scrawlix" | sed -n 's/.*interpreter: \(.*\)\]/\1/p')
loader=$(basename "$interp")
cp -L "$sysroot$interp" "$game/libs/$loader"
chmod +x "$game/libs/$loader"

# Licences of what travels: the packages' copyright files, the font's.
for doc in "$sysroot"/usr/share/doc/* "$device"/usr/share/doc/libsdl1.2-compat; do
  [ -f "$doc/copyright" ] || continue
  cp "$doc/copyright" "$game/licenses/$(basename "$doc").copyright"
done
cp /usr/share/doc/fonts-leckerli-one/copyright "$game/licenses/fonts-leckerli-one.copyright" 2>/dev/null || true

cat > "$out/Scrawlix.sh" <<LAUNCHER
#!/bin/bash
# Scrawlix for PortMaster: runs the game from scrawlix/ beside this script,
# with its levels and settings in scrawlix/levels/.
here=\$(cd "\$(dirname "\$0")" && pwd)
gamedir=\$here/scrawlix

# PortMaster's control folder (where it is depends on the firmware): the
# device's name, its gamepad configuration and the gamepad-to-keys helper.
xdg=\${XDG_DATA_HOME:-\${HOME:-/root}/.local/share}
controlfolder=
for d in /opt/system/Tools/PortMaster /opt/tools/PortMaster "\$xdg/PortMaster" /roms/ports/PortMaster; do
  if [ -f "\$d/control.txt" ]; then controlfolder=\$d; break; fi
done
if [ -n "\$controlfolder" ]; then
  # shellcheck disable=SC1091
  source "\$controlfolder/control.txt"
  get_controls
fi

cd "\$gamedir" || exit 1
helper=
if [ -n "\${GPTOKEYB:-}" ]; then
  # The buttons arrive as keys; the game then reads no joystick itself.
  export SCRAWLIX_JOYSTICK=off
  \$GPTOKEYB "scrawlix" -c "\$gamedir/scrawlix.gptk" &
  helper=\$!
fi
# The bundled loader and libraries; the device's own (its SDL 2) after them.
status=0
\${SCRAWLIX_EMULATOR:-} "\$gamedir/libs/$loader" --library-path "\$gamedir/libs\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}" \\
  "\$gamedir/scrawlix" --dir "\$gamedir" --fullscreen "\$@" || status=\$?
if [ -n "\$helper" ]; then kill "\$helper" 2>/dev/null; fi
exit \$status
LAUNCHER
chmod +x "$out/Scrawlix.sh"

# gptokeyb: the buttons as the keys and mouse the game knows; the left stick
# moves the pointer, the d-pad gives the arrow keys (walk, choose).
cat > "$game/scrawlix.gptk" <<'GPTK'
back = tab
start = esc
a = enter
b = esc
x = mouse_left
y = `
l1 = u
r1 = mouse_right
l2 = home
r2 = end
up = up
down = down
left = left
right = right
left_analog_up = mouse_movement_up
left_analog_down = mouse_movement_down
left_analog_left = mouse_movement_left
left_analog_right = mouse_movement_right
right_analog_up = up
right_analog_down = down
right_analog_left = left
right_analog_right = right
GPTK

cat > "$game/port.json" <<JSON
{
  "version": 2,
  "name": "scrawlix.zip",
  "items": ["Scrawlix.sh", "scrawlix"],
  "items_opt": [],
  "attr": {
    "title": "Scrawlix",
    "porter": ["Scrawlix developers"],
    "desc": "Draw chalk strokes on a blackboard and walk a ragdoll from the start to the goal.",
    "inst": "Ready to run: everything the game needs is included.",
    "genres": ["puzzle"],
    "image": {},
    "rtr": true,
    "exp": false,
    "runtime": null,
    "reqs": [],
    "arch": ["$pm_arch"]
  }
}
JSON

cat > "$game/gameinfo.xml" <<'XML'
<?xml version="1.0"?>
<gameList>
  <game>
    <path>./Scrawlix.sh</path>
    <name>Scrawlix</name>
    <desc>Draw chalk strokes on a blackboard; collidable strokes become ground. Mark a start and a goal, and walk a ten-part ragdoll from one to the other.</desc>
    <image>./scrawlix/screenshot.png</image>
    <genre>Puzzle</genre>
  </game>
</gameList>
XML
cp "$here/docs/screenshots/game.png" "$game/screenshot.png"

cat > "$game/README.md" <<'README'
# Scrawlix

Draw chalk strokes on a blackboard; strokes marked collidable become solid
ground. Mark a start and a goal, and walk a ten-part ragdoll from one to the
other.

The built-in levels come with the game; your own levels (eight slots), your
progress and your settings stay in `scrawlix/levels/`.

## Controls (through gptokeyb, `scrawlix.gptk`)

| button | does |
|---|---|
| d-pad | walk (game), choose (menus) |
| left stick | move the pointer |
| A | take |
| B | back |
| X | draw (hold while moving the pointer) |
| Y | next crayon colour |
| L1 | undo |
| R1 | the right mouse button |
| L2 / R2 | place the start / the goal |
| Select | collidable or decorative strokes |
| Start | back to the menu |

SDL 1.2 runs here through the SDL 1.2 compatibility library (in `libs/`)
over the device's SDL 2. `licenses/` holds the licences of everything
bundled.
README

(cd "$out" && zip -qr "../$name.zip" Scrawlix.sh scrawlix)
echo "portmaster: $out and $dist/$name.zip ($(du -sh "$out" | cut -f1))"

# ---- check under qemu from an unrelated folder ----
if ! command -v "$qemu" >/dev/null; then
  echo "portmaster: no $qemu, port not checked" >&2
  exit 0
fi
tmp=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
mkdir "$tmp/ports" "$tmp/elsewhere"
(cd "$tmp/ports" && unzip -q "$dist/$name.zip")
cd "$tmp/elsewhere"
# The CPUs the toolchain files run the tests on.
export SCRAWLIX_EMULATOR="$qemu -cpu $cpu"
unset QEMU_LD_PREFIX
# The device's SDL 2 (and what it loads): Debian's, from the device sysroot.
export LD_LIBRARY_PATH=$device/usr/lib/$triplet:$device/lib/$triplet:$device/usr/lib/$triplet/pulseaudio
v=$("$tmp/ports/Scrawlix.sh" --version)
[ "$v" = "scrawlix 0.1" ] || { echo "port check: --version said '$v'" >&2; exit 1; }
levels=$tmp/ports/scrawlix/levels
# A fresh start writes nothing until the player saves something; a damaged
# settings file in the port's levels folder shows that the game reads and
# writes there: it is set aside as settings.txt.damaged and play goes on.
mkdir -p "$levels"
echo "not the game's settings" >"$levels/settings.txt"
SDL_VIDEODRIVER=${SCRAWLIX_CHECK_VIDEO:-offscreen} SDL_AUDIODRIVER=dummy HOME=$tmp/elsewhere \
  "$tmp/ports/Scrawlix.sh" 2>"$tmp/stderr" &
pid=$!
for _ in $(seq 900); do
  [ -s "$levels/settings.txt.damaged" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$levels/settings.txt.damaged" ] || { cat "$tmp/stderr" >&2; echo "port check: the settings in $levels were not set aside" >&2; exit 1; }
[ -z "$(ls -A "$tmp/elsewhere")" ] || { ls -la "$tmp/elsewhere" >&2; echo "port check: the game wrote into the working folder" >&2; exit 1; }
sleep 1
kill -0 "$pid" 2>/dev/null || { cat "$tmp/stderr" >&2; echo "port check: the game did not keep running" >&2; exit 1; }
# SDL turns SIGTERM into a quit; the launcher (a shell waiting for the game)
# would die of it instead, so the signal goes to the launcher's child.
pkill -TERM -P "$pid" || kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { cat "$tmp/stderr" >&2; echo "port check: exit status $status" >&2; exit 1; }
echo "portmaster: checked under $qemu -cpu $cpu from $tmp/elsewhere with SDL 2's ${SCRAWLIX_CHECK_VIDEO:-offscreen} driver: version, start-up, its levels folder beside the game, quit"
