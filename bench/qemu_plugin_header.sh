#!/usr/bin/env bash
# Fetches qemu-plugin.h from Debian's qemu source package into DIR (once).
#
#   bench/qemu_plugin_header.sh DIR
#
# Debian's qemu-user is built with plugin support but ships no plugin and no
# header. A private apt state (deb-src of the host's sources) gives
# `apt-get source` without changing the host's apt configuration; only the
# header is kept from the source tarball.
set -euo pipefail
dir=$1
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
[ -f "$dir/qemu-plugin.h" ] && exit 0
state=$dir/apt-src
mkdir -p "$state/etc/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial" "$state/src"
: > "$state/etc/sources.list"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$state/etc/sources.list.d/src.sources"
o=(-o Dir::Etc::SourceList="$state/etc/sources.list" -o Dir::Etc::SourceParts="$state/etc/sources.list.d"
   -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" -o Debug::NoLocking=1)
apt-get "${o[@]}" -qq update
echo "qemu_plugin_header: fetching the qemu source package for qemu-plugin.h" >&2
ver=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || true)
cd "$state/src"
if ! apt-get "${o[@]}" -qq source --download-only "qemu${ver:+=$ver}" >/dev/null 2>&1; then
  apt-get "${o[@]}" -qq source --download-only qemu >/dev/null
fi
origs=(qemu_*.orig.tar.*)
orig=${origs[0]}
member=$(tar tf "$orig" | awk '/include\/qemu\/qemu-plugin\.h$/ { m = $0 } END { print m }')
tar xf "$orig" -O "$member" > "$dir/qemu-plugin.h.part"
mv "$dir/qemu-plugin.h.part" "$dir/qemu-plugin.h"
rm -rf "$state/src"
