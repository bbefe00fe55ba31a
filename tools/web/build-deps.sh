#!/usr/bin/env bash
# Builds the third-party libraries of the web page for WebAssembly from the pinned Debian source packages
# of tools/web/deps.pins, into a cache outside the source tree:
#
#   ${QUINTARO_DEPS_CACHE:-~/.cache/quintaro-deps}/web-<hash of the pins>/prefix
#
# Sources come through apt-get with a private APT_CONFIG and deb-src lists of its own, so the system's
# APT sources stay as they are. Each library leaves a stamp, so an interrupted run resumes where it stopped;
# the cache is usable once `complete` exists. Prints the cache directory on its last line.
#
#   tools/web/build-deps.sh            build what is missing (JOBS=4 by default)
#   tools/web/build-deps.sh --print    print the cache directory only (exit 1 when it is incomplete)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pins=$here/deps.pins
jobs=${JOBS:-4}
hash=$(grep -v "^#" "$pins" | sha256sum | cut -c1-12)
cache=${QUINTARO_DEPS_CACHE:-$HOME/.cache/quintaro-deps}/web-$hash
prefix=$cache/prefix

if [ "${1:-}" = "--print" ]; then
  echo "$cache"
  [ -f "$cache/complete" ]
  exit
fi
if [ -f "$cache/complete" ]; then
  echo "$cache"
  exit 0
fi

for tool in emcc emcmake emmake emar apt-get dpkg-source tclsh; do
  command -v "$tool" >/dev/null || { echo "build-deps: $tool is missing (make web installs it)" >&2; exit 1; }
done
# Debian's emcc needs its JavaScript modules from the system node path.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$cache"/{src,build,apt/lists/partial,apt/archives/partial,apt/etc/sources.list.d,apt/etc/preferences.d} "$prefix"
log=$cache/build.log
echo "Building the web libraries into $cache (log: $log)"

# A private APT configuration: deb-src lists only, its own lists and download directories.
apt_dir=$cache/apt
cat > "$apt_dir/etc/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
cat > "$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "$apt_dir/etc/sources.list";
Dir::Etc::sourceparts "$apt_dir/etc/sources.list.d";
Dir::Etc::preferencesparts "$apt_dir/etc/preferences.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir";
Dir::Cache::archives "$apt_dir/archives";
APT::Sandbox::User "root";
EOF
export APT_CONFIG=$apt_dir/apt.conf
if [ ! -f "$apt_dir/updated" ]; then
  apt-get update -qq >>"$log" 2>&1 || { echo "build-deps: apt-get update failed (see $log)" >&2; exit 1; }
  touch "$apt_dir/updated"
fi

pin() { sed -n "s/^$1=//p" "$pins"; }

# fetch PACKAGE: unpacks the pinned source (with Debian's patches) and prints its directory.
fetch() {
  local pkg=$1 ver dir
  ver=$(pin "$pkg")
  [ -n "$ver" ] || { echo "build-deps: $pkg has no pin in $pins" >&2; exit 1; }
  dir=$cache/src/$pkg-$ver
  if [ ! -d "$dir" ]; then
    local tmp=$cache/src/.fetch-$pkg
    rm -rf "$tmp" && mkdir -p "$tmp"
    (cd "$tmp" && apt-get source -qq "$pkg=$ver") >>"$log" 2>&1 ||
      { echo "build-deps: apt-get source $pkg=$ver failed (see $log)" >&2; exit 1; }
    mv "$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

flags="-O2"
common_cmake=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags")

# cmake_lib PACKAGE [SUBDIR] -- CMAKE ARGS...: configures, builds and installs one CMake project.
cmake_lib() {
  local pkg=$1 src b; shift
  src=$(fetch "$pkg")
  b=$cache/build/$pkg
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" "${common_cmake[@]}" "$@" >>"$log" 2>&1
  cmake --build "$b" -j "$jobs" >>"$log" 2>&1
  cmake --install "$b" >>"$log" 2>&1
}

step() {
  local name=$1; shift
  [ -f "$cache/done-$name" ] && return 0
  echo "  $name"
  local t0=$SECONDS
  if ! "$@"; then
    echo "build-deps: building $name failed; the end of $log says why:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  echo "    $((SECONDS - t0)) s"
  touch "$cache/done-$name"
}

build_sdl2() {
  cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

build_freetype() {
  cmake_lib freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# SDL_image with its built-in PNG/JPEG decoders (stb) and miniz for saving PNG; no system codec libraries.
build_sdl2_image() {
  cmake_lib libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=ON -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG_SAVE=OFF
}

build_sdl2_ttf() {
  cmake_lib libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
}

# The game's clips are WAV, which SDL_mixer reads itself; every other codec stays out of the page.
build_sdl2_mixer() {
  cmake_lib libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON
}

build_fmt() {
  cmake_lib fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
}

# SQLite: the amalgamation made from the source tree (needs tclsh), compiled for one thread. The page has
# no shared memory between connections, so there is no WAL: the store keeps a rollback journal there.
build_sqlite() {
  local src b
  src=$(fetch sqlite3)
  b=$cache/build/sqlite3
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$src/configure" --disable-tcl --enable-threadsafe=no >>"$log" 2>&1 &&
    make sqlite3.c >>"$log" 2>&1) || return 1
  emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_DEPRECATED -c "$b/sqlite3.c" -o "$b/sqlite3.o" >>"$log" 2>&1 || return 1
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
}

# OpenSSL's libcrypto only: a generic 32-bit target without assembly, threads or engines.
build_openssl() {
  local src b
  src=$(fetch openssl)
  b=$cache/build/openssl
  rm -rf "$b" && cp -a "$src" "$b"
  (cd "$b" &&
    emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-async \
      no-sock no-ui-console no-tests no-afalgeng \
      --prefix="$prefix" --openssldir=/ssl CROSS_COMPILE= CC=emcc AR=emar RANLIB=emranlib >>"$log" 2>&1 &&
    emmake make -j "$jobs" CROSS_COMPILE= build_generated >>"$log" 2>&1 &&
    emmake make -j "$jobs" CROSS_COMPILE= libcrypto.a >>"$log" 2>&1) || return 1
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$b/libcrypto.a" "$prefix/lib/"
  cp -r "$b/include/openssl" "$prefix/include/"
}

# ICU's headers only: the UTF-8 checks use its inline macros; amounts are formatted by the browser.
build_icu_headers() {
  local src
  src=$(fetch icu)
  mkdir -p "$prefix/include/unicode"
  cp "$src"/source/common/unicode/*.h "$src"/source/i18n/unicode/*.h "$prefix/include/unicode/"
}

t_all=$SECONDS
step sdl2 build_sdl2
step freetype build_freetype
step sdl2_image build_sdl2_image
step sdl2_ttf build_sdl2_ttf
step sdl2_mixer build_sdl2_mixer
step fmt build_fmt
step sqlite build_sqlite
step openssl build_openssl
step icu_headers build_icu_headers
echo "web libraries ready in $((SECONDS - t_all)) s"
touch "$cache/complete"
echo "$cache"
