#!/usr/bin/env bash
# Installs (only when missing) every Debian package Scrawlix needs to build,
# run, test, fuzz and benchmark (the build takes the font from
# fonts-leckerli-one itself). When another package manager holds apt's lock
# (a desktop's automatic updates do), it waits for it up to
# $SCRAWLIX_APT_WAIT seconds (default 600) and says so.
#   --web        also the browser build's compiler (emscripten)
#   --web-test   also that and the browser its tests drive (chromium)
set -euo pipefail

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
  wait_s=${SCRAWLIX_APT_WAIT:-600}
  echo "setup: installing ${missing[*]}"
  echo "setup: (if another package manager, e.g. automatic updates, holds apt's lock, apt waits up to ${wait_s} s for it)"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout="$wait_s" update -qq
  apt-get -o DPkg::Lock::Timeout="$wait_s" install -y -qq --no-install-recommends "${missing[@]}"
fi
