#!/usr/bin/env bash
# Installs (only when missing) every Debian package Scrawlix needs to build,
# run, test, fuzz and benchmark, then copies the font into data/.
#   --web        also the browser build's compiler (emscripten)
#   --web-test   also that and the browser its tests drive (chromium)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libchipmunk-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy shellcheck valgrind graphviz
  imagemagick netpbm python3 python3-pil
  fonts-leckerli-one
  xvfb xdotool x11-apps
)
case "${1:-}" in
  --web) packages+=(emscripten) ;;
  --web-test) packages+=(emscripten chromium) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The game's font: Leckerli One (SIL Open Font License 1.1), a fat hand-lettered face
# that stays legible when the game prints it at a third of its atlas size.
mkdir -p "$here/data"
font=$(dpkg -L fonts-leckerli-one | grep -m1 -i '\.ttf$')
cp -f "$font" "$here/data/crayle.ttf"
