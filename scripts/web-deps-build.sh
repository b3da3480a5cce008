#!/usr/bin/env bash
# The build recipe of the browser's C libraries (zlib, libpng, libjpeg-turbo,
# FreeType, Chipmunk) and GoogleTest, for WebAssembly with Debian's
# emscripten, from Debian's source packages, into <deps>/prefix (static
# libraries, headers, CMake package files). Run through scripts/web-deps.sh,
# which keeps the result in a cache outside the project folder; the cache key
# includes this file's hash, so an edit here builds afresh.
#
#   scripts/web-deps-build.sh <deps> <source cache>
#
# The source tarballs are fetched once with `apt-get source` through a private
# apt state (the machine's apt configuration is not touched) into <source
# cache>.
set -euo pipefail
# emscripten's tools run under node and need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
deps=$1
srcdir=$2
mkdir -p "$deps" "$srcdir"
deps=$(cd "$deps" && pwd)
srcdir=$(cd "$srcdir" && pwd)
prefix=$deps/prefix
work=$deps/work

# The source package=version pairs (the bookworm main-archive versions: the
# security pool does not carry every older file) come from scripts/web-deps.sh.
read -r -a packages <<<"$SCRAWLIX_WEB_DEPS_PACKAGES"
command -v emcmake >/dev/null || { echo "web-deps: emscripten is missing (scripts/setup.sh --web)" >&2; exit 1; }
jobs=$(nproc)

# ---- sources ----
fetch() {
  local tmp; tmp=$(mktemp -d)
  mkdir -p "$tmp/etc" "$tmp/lists/partial" "$tmp/cache/archives/partial"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$tmp/etc/src.sources"
  touch "$tmp/etc/empty.list"
  local o=(-o Dir::Etc::SourceList="$tmp/etc/empty.list" -o Dir::Etc::SourceParts="$tmp/etc"
           -o Dir::State::Lists="$tmp/lists" -o Dir::Cache="$tmp/cache" -o APT::Get::Only-Source=true)
  apt-get "${o[@]}" -qq update
  mkdir -p "$srcdir"
  (cd "$srcdir" && apt-get "${o[@]}" -qq source --download-only "$@")
  rm -rf "$tmp"
}
missing=()
for p in "${packages[@]}"; do
  name=${p%%=*}; ver=${p#*=}; ver=${ver#*:}; up=${ver%-*}
  ls "$srcdir/${name}_${up}".orig.tar.* >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-deps: fetching ${missing[*]}"
  fetch "${missing[@]}"
fi

unpack() {  # unpack <source package> <version>: prints the unpacked folder
  local name=$1 up=$2
  local tarballs=("$srcdir/${name}_${up}".orig.tar.*)
  local tarball=${tarballs[0]}
  rm -rf "${work:?}/$name"; mkdir -p "$work/$name"
  tar -xf "$tarball" -C "$work/$name" --strip-components=1
  echo "$work/$name"
}

# A library already in the prefix (from an interrupted run) is kept.
mkdir -p "$prefix/lib" "$prefix/include" "$work"
have() { [ -f "$prefix/lib/$1" ]; }
cm=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW
    -Wno-dev)
build() {  # build <source dir> <targets...> -- <cmake args...>
  local s=$1; shift
  local targets=()
  while [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
  shift
  emcmake cmake -S "$s" -B "$s/_build" "${cm[@]}" "$@" >/dev/null
  cmake --build "$s/_build" -j "$jobs" "${targets[@]}" >/dev/null
}

if ! have libz.a; then
echo "web-deps: zlib"
s=$(unpack zlib 1.2.13.dfsg)
# The Debian tarball lacks the Windows resource file its CMake script lists:
# compile the library's sources directly.
mkdir -p "$s/_build" "$prefix/lib" "$prefix/include"
(cd "$s" && printf '%s\n' adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
   inffast inflate inftrees trees uncompr zutil |
 xargs -P "$jobs" -I{} emcc -O2 -DHAVE_UNISTD_H -c {}.c -o _build/{}.o)
emar rcs "$prefix/lib/libz.a" "$s"/_build/*.o
cp "$s/zlib.h" "$s/zconf.h" "$prefix/include/"
fi

if ! have libpng16.a; then
echo "web-deps: libpng"
s=$(unpack libpng1.6 1.6.39)
build "$s" png_static -- -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF
cp "$s/_build/libpng16.a" "$prefix/lib/libpng16.a"
ln -sf libpng16.a "$prefix/lib/libpng.a"
cp "$s/png.h" "$s/pngconf.h" "$s/_build/pnglibconf.h" "$prefix/include/"
fi

if ! have libjpeg.a; then
echo "web-deps: libjpeg-turbo"
s=$(unpack libjpeg-turbo 2.1.5)
# Type sizes given: its probes misread emscripten's results (size_t as 9 bytes).
build "$s" jpeg-static -- -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
cp "$s/_build/libjpeg.a" "$prefix/lib/libjpeg.a"
cp "$s/jpeglib.h" "$s/jmorecfg.h" "$s/jerror.h" "$s/_build/jconfig.h" "$prefix/include/"
fi

if ! have libfreetype.a; then
echo "web-deps: FreeType"
s=$(unpack freetype 2.12.1+dfsg)
build "$s" freetype -- -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include"
cp "$s/_build/libfreetype.a" "$prefix/lib/libfreetype.a"
mkdir -p "$prefix/include/freetype2"
cp -r "$s/include/freetype" "$s/include/ft2build.h" "$prefix/include/freetype2/"
cp "$s/_build/include/freetype/config/"*.h "$prefix/include/freetype2/freetype/config/" 2>/dev/null || true
fi

if ! have libchipmunk.a; then
echo "web-deps: Chipmunk"
s=$(unpack chipmunk 7.0.3)
build "$s" chipmunk_static -- -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON -DINSTALL_STATIC=ON
cp "$s/_build/src/libchipmunk.a" "$prefix/lib/libchipmunk.a"
cp -r "$s/include/chipmunk" "$prefix/include/"
fi

if ! have libgtest.a; then
echo "web-deps: GoogleTest"
rm -rf "$work/googletest"
cp -r /usr/src/googletest "$work/googletest"
emcmake cmake -S "$work/googletest" -B "$work/googletest/_build" "${cm[@]}" -DINSTALL_GTEST=ON \
  -Dgtest_disable_pthreads=ON >/dev/null
cmake --build "$work/googletest/_build" -j "$jobs" >/dev/null
cmake --install "$work/googletest/_build" >/dev/null
fi

rm -rf "$work"
echo "web-deps: done in $prefix"
