#!/usr/bin/env bash
# A sysroot of Debian packages for another architecture, without touching the
# host's apt or dpkg configuration.
#
#   scripts/make_sysroot.sh ARCH DEB_DIR SYSROOT PACKAGE...
#
# A PACKAGE written as only:NAME is taken alone, without its dependencies
# (for a -dev package whose headers the build uses while its dependency
# closure would bring in much the build never touches; name the libraries it
# needs at link and run time as ordinary PACKAGEs).
#
# An apt state of its own under DEB_DIR (the host's sources, an empty dpkg
# status, ARCH as the only architecture) resolves the full dependency closure
# of the packages; each .deb is downloaded into DEB_DIR once (kept for later
# runs) and unpacked with dpkg -x into SYSROOT, whose absolute symlinks are
# then made relative so they stay inside it. When a version's pool file cannot
# be fetched (security updates of ports the security archive no longer
# carries), the other versions apt knows are tried, newest first.
set -euo pipefail
arch=$1 debs=$2 sysroot=$3
shift 3
mkdir -p "$debs"
debs=$(cd "$debs" && pwd)
state=$debs/apt-state
mkdir -p "$state/etc/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial" "$state/etc/preferences.d"
: > "$state/status"
: > "$state/etc/sources.list"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  grep -v '^Types:' /etc/apt/sources.list.d/debian.sources | sed '/^URIs:/i Types: deb' \
    > "$state/etc/sources.list.d/debian.sources"
fi
if [ -f /etc/apt/sources.list ]; then
  grep '^deb ' /etc/apt/sources.list > "$state/etc/sources.list" || true
fi
o=(-o Dir::Etc::SourceList="$state/etc/sources.list" -o Dir::Etc::SourceParts="$state/etc/sources.list.d"
   -o Dir::Etc::PreferencesParts="$state/etc/preferences.d" -o Dir::Etc::Preferences="$state/etc/preferences"
   -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/status" -o Dir::Cache="$state/cache"
   -o APT::Architecture="$arch" -o APT::Architectures::="$arch" -o Debug::NoLocking=1
   -o APT::Get::AllowUnauthenticated=false)

# Package lists: refreshed when older than a day or missing.
if [ -z "$(find "$state/lists" -maxdepth 1 -name '*Packages*' -mtime -1 2>/dev/null | head -1)" ]; then
  echo "sysroot: reading the $arch package lists"
  apt-get "${o[@]}" -qq update
fi

# The closure: what apt would install on an empty $arch system, plus the
# only: packages at their candidate versions.
closure=() alone=()
for p in "$@"; do
  case "$p" in
  only:*) alone+=("${p#only:}") ;;
  *) closure+=("$p") ;;
  esac
done
inst=()
if [ ${#closure[@]} -gt 0 ]; then
  mapfile -t inst < <(apt-get "${o[@]}" -s --no-install-recommends install "${closure[@]}" |
    sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p')
  [ ${#inst[@]} -gt 0 ] || { echo "sysroot: apt resolved nothing for: ${closure[*]}" >&2; exit 1; }
fi
for p in "${alone[@]}"; do
  v=$(apt-cache "${o[@]}" policy "$p" | awk '$1 == "Candidate:" {print $2}')
  if [ -z "$v" ] || [ "$v" = "(none)" ]; then
    echo "sysroot: no $arch package $p" >&2
    exit 1
  fi
  inst+=("$p $v")
done

deb_of() {	# deb_of NAME VERSION: the downloaded file (apt writes an epoch as %3a)
  local v=${2//:/%3a}
  local f
  for f in "$debs/${1}_${v}_"*.deb; do
    if [ -e "$f" ]; then echo "$f"; break; fi
  done
}

fetch() {	# fetch NAME: a .deb of NAME in $debs, name printed
  local name=$1 want=$2 ver f
  f=$(deb_of "$name" "$want")
  if [ -n "$f" ]; then echo "$f"; return 0; fi
  local versions=("$want")
  mapfile -t -O 1 versions < <(apt-cache "${o[@]}" madison "$name" | awk -F'|' '{gsub(/ /, "", $2); print $2}' | grep -vxF "$want" || true)
  for ver in "${versions[@]}"; do
    f=$(deb_of "$name" "$ver")
    if [ -n "$f" ]; then echo "$f"; return 0; fi
    if (cd "$debs" && apt-get "${o[@]}" -qq download "$name=$ver" >/dev/null 2>&1); then
      f=$(deb_of "$name" "$ver")
      [ -n "$f" ] && { echo "$f"; return 0; }
    fi
    echo "sysroot: $name $ver could not be downloaded, trying another version" >&2
  done
  echo "sysroot: no version of $name could be downloaded" >&2
  return 1
}

# One apt-get call for everything not yet downloaded; fetch retries singly.
want=()
for line in "${inst[@]}"; do
  read -r name ver <<<"$line"
  [ -n "$(deb_of "$name" "$ver")" ] || want+=("$name=$ver")
done
if [ ${#want[@]} -gt 0 ]; then
  echo "sysroot: downloading ${#want[@]} $arch packages"
  (cd "$debs" && apt-get "${o[@]}" -qq download "${want[@]}" >/dev/null 2>&1) || true
fi

rm -rf "$sysroot"
mkdir -p "$sysroot"
n=0
for line in "${inst[@]}"; do
  read -r name ver <<<"$line"
  f=$(fetch "$name" "$ver")
  dpkg -x "$f" "$sysroot"
  n=$((n + 1))
done

# Absolute symlinks point into the host: make them relative to their folder.
find "$sysroot" -type l -lname '/*' -printf '%p\t%l\n' | while IFS=$'\t' read -r link target; do
  rel=$(realpath -m -s --relative-to="${link%/*}" "$sysroot$target")
  ln -sfn "$rel" "$link"
done
# Only libraries and headers are needed. Programs go: qemu-arm -L looks up
# every path in the sysroot first, so a test starting /bin/sh, python3 or an
# ImageMagick tool must not find an ARM program of that name there.
rm -rf "${sysroot:?}/bin" "${sysroot:?}/sbin" "${sysroot:?}/usr/bin" "${sysroot:?}/usr/sbin" "${sysroot:?}/usr/games"
echo "sysroot: $n $arch packages in $sysroot"
