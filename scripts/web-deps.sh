#!/usr/bin/env bash
# The C libraries the browser build links (zlib, libpng, libjpeg-turbo,
# FreeType, Chipmunk) and GoogleTest, built for WebAssembly into
# <deps>/prefix. <deps> is the first argument, by default build-web/deps in
# the project folder.
#
# Builds are kept outside the project folder, in
#   ${SCRAWLIX_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/scrawlix}/web-deps/<key>/
# where <key> is a hash of the source packages' versions, GoogleTest's and
# emscripten's versions and the build recipe (scripts/web-deps-build.sh), so
# a fresh clone on a machine that built them once copies them (a second or
# two) instead of building them (minutes). The downloaded source tarballs are
# kept there too (web-deps/src). SCRAWLIX_WEB_DEPS_NO_CACHE=1 builds without
# reading or writing the cache.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$here/build-web/deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
cache=${SCRAWLIX_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/scrawlix}/web-deps

# Source package=version pairs: the bookworm main-archive versions (the
# security pool does not carry every older file).
packages=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  libjpeg-turbo=1:2.1.5-2
  freetype=2.12.1+dfsg-5+deb12u4
  chipmunk=7.0.3-5
)
version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }
recipe=$here/scripts/web-deps-build.sh
key_text="${packages[*]} googletest=$(version_of googletest) emscripten=$(version_of emscripten) recipe=$(sha256sum "$recipe" | cut -c1-16)"
key=$(printf '%s\n' "$key_text" | sha256sum | cut -c1-16)

if [ -f "$prefix/.key" ] && [ "$(cat "$prefix/.key")" = "$key" ]; then
  echo "web-deps: up to date in $prefix"
  exit 0
fi

if [ "${SCRAWLIX_WEB_DEPS_NO_CACHE:-0}" != 1 ] && [ -f "$cache/$key/prefix/.key" ]; then
  rm -rf "$prefix"
  cp -a "$cache/$key/prefix" "$prefix"
  echo "web-deps: copied from the cache ($cache/$key)"
  exit 0
fi

# A prefix left by an interrupted build of the same key keeps what it has;
# any other is built afresh.
if [ -d "$prefix" ] && [ "$(cat "$prefix/.building" 2>/dev/null)" != "$key" ]; then
  rm -rf "$prefix"
fi
mkdir -p "$prefix"
echo "$key" > "$prefix/.building"
echo "web-deps: building (key $key: $key_text)"
srcs=$deps/src
[ "${SCRAWLIX_WEB_DEPS_NO_CACHE:-0}" = 1 ] || srcs=$cache/src
start=$(date +%s)
SCRAWLIX_WEB_DEPS_PACKAGES="${packages[*]}" bash "$recipe" "$deps" "$srcs"
rm -f "$prefix/.building"
echo "$key" > "$prefix/.key"
echo "web-deps: built in $(( $(date +%s) - start )) s"

if [ "${SCRAWLIX_WEB_DEPS_NO_CACHE:-0}" != 1 ]; then
  # Into the cache under a temporary name, then renamed: a build running at
  # the same time never sees half a copy.
  mkdir -p "$cache"
  tmp=$(mktemp -d "$cache/.$key.XXXXXX")
  cp -a "$prefix" "$tmp/prefix"
  printf '%s\n' "$key_text" > "$tmp/key.txt"
  if mv -T "$tmp" "$cache/$key" 2>/dev/null; then
    echo "web-deps: kept in $cache/$key"
  else
    rm -rf "$tmp"  # another run got there first
  fi
fi
