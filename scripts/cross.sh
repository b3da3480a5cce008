#!/usr/bin/env bash
# Cross build for ARM, tests and benchmarks included, run under qemu-user.
#
#   scripts/cross.sh armel|armhf [cmake configure arguments...]
#
# armel: soft-float, the game's code built for the ARM920T (ARMv4T);
# armhf: ARMv7 hard-float. Builds into build-<abi>/ (or $SCRAWLIX_BUILD_DIR).
#
# Installs what is missing on the build machine (the cross compiler,
# qemu-user), then makes a private sysroot under the build folder from the
# target's Debian packages: `apt-get download` with an apt state of its own
# (the host's apt and dpkg configuration stay as they are), `dpkg -x` of each
# package, absolute symlinks made relative. The packages are kept, so a second
# run downloads nothing. artgen is also built for the build machine: it paints
# the artwork, and a test compares it with the ARM artgen's under qemu.
#
# Afterwards: cd build-<abi> && ctest  (every test runs under qemu-arm).
# The code is optimised as the native build (-O2), without debug information
# (smaller and faster to build). SCRAWLIX_CROSS_TARGETS="t1 t2" builds only
# those targets; -DSCRAWLIX_BENCH=OFF leaves the benchmarks out (CI does: only
# bench/arm_frames.sh needs them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/abi.sh" "${1:-}" "armel|armhf [cmake arguments...]"
shift
mkdir -p "$build"

# The build machine's side: compilers, emulator, the tools the tests call.
bash "$here/scripts/setup.sh"
host_packages=("g++-$triplet" qemu-user)
missing=()
for p in "${host_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "cross: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The target's packages the build links against; apt adds their dependency
# closure (libc6-dev, the FreeType and SDL libraries' own dependencies, ...).
# SDL's -dev package is taken alone: the build uses its headers and sdl.pc,
# while its dependencies are the -dev packages of X11, OpenGL (Mesa, LLVM),
# PulseAudio (GLib, Python) and ALSA, whose headers nothing here includes;
# libsdl1.2debian brings the libraries libSDL is linked with and runs on.
target_packages=(
  libc6-dev libstdc++-12-dev
  only:libsdl1.2-dev libsdl1.2debian libchipmunk-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
stamp_text="$abi ${target_packages[*]} v3"
if [ "$(cat "$sysroot/.scrawlix-sysroot" 2>/dev/null)" != "$stamp_text" ]; then
  bash "$here/scripts/make_sysroot.sh" "$abi" "$build/debs" "$sysroot" "${target_packages[@]}"
  echo "$stamp_text" > "$sysroot/.scrawlix-sysroot"
fi

# artgen for the build machine: $SCRAWLIX_HOST_ARTGEN (a native build's, as
# CI passes), or one built here; soundgen and levelgen are taken from beside
# it. levelgen is made of the game's own sources: the build here always runs
# (it does nothing when nothing changed).
host_artgen=${SCRAWLIX_HOST_ARTGEN:-}
if [ -z "$host_artgen" ]; then
  host_tools=$build/host-tools
  if [ ! -f "$host_tools/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$host_tools" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build "$host_tools" --target artgen soundgen levelgen -j "$(nproc)" >/dev/null
  host_artgen=$host_tools/tools/artgen
fi

cmake -S "$here" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-$abi.cmake" \
  -DSCRAWLIX_SYSROOT="$sysroot" \
  -DSCRAWLIX_HOST_ARTGEN="$host_artgen" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSCRAWLIX_WERROR=ON -DBUILD_TESTING=ON -DSCRAWLIX_BENCH=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" ${SCRAWLIX_CROSS_TARGETS:+--target $SCRAWLIX_CROSS_TARGETS}
echo "cross: built $abi into $build (tests: cd $build && ctest)"
