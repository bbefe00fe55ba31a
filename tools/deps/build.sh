#!/usr/bin/env bash
# Builds the third-party libraries of the web page or of the Windows game from the pinned Debian
# source packages (tools/deps/pins.txt) into a cache outside the source tree:
#
#   ${QUINTARO_DEPS_CACHE:-~/.cache/quintaro-deps}/<port>-<hash>/prefix
#
# The hash covers the port's pins, its recipes below and its compiler, so any change to them builds a
# new cache beside the old one. Each library leaves a stamp, so an interrupted run goes on from the
# last library that completed; the cache is finished once `complete` exists beside the prefix (it
# holds the exact versions). Progress goes to stderr; the prefix is the only line on stdout.
#
#   tools/deps/build.sh web|windows           build what is missing (JOBS=4 by default)
#   tools/deps/build.sh web|windows --print   print the prefix only; exit 1 when it is not finished
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=tools/deps/apt.sh
. "$here/apt.sh"
port=${1:-}
mode=${2:-build}
jobs=${JOBS:-4}
say() { echo "$*" >&2; }
die() { say "build-deps: $*"; exit 1; }

# --- the recipes -----------------------------------------------------------------------------------
# Each port lists its sources in build order; <port>_<source> builds one of them into $prefix.
# Paths of this machine stay out of what is built: every compiler sees the cache as /deps.

# cmake_lib SOURCE [CMAKE ARGS...]: configures, builds and installs one CMake project.
cmake_lib() {
  local pkg=$1 b=$work/$1; shift
  rm -rf "$b"
  $cmake_wrap cmake -S "${src[$pkg]}" -B "$b" "${cmake_common[@]}" "$@" &&
    cmake --build "$b" -j "$jobs" && cmake --install "$b"
}

# ICU's headers only: the UTF-8 checks use its inline macros; amounts are formatted by the browser
# or by Windows itself.
icu_headers() {
  mkdir -p "$prefix/include/unicode"
  cp "${src[icu]}"/source/common/unicode/*.h "$prefix/include/unicode/"
}

# SQLite's amalgamation, made by the source tree's own (native) tools.
sqlite_amalgamation() {
  local b=$work/sqlite3
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "${src[sqlite3]}/configure" --disable-tcl && make sqlite3.c)
}

web_sources=(libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer fmtlib sqlite3 openssl icu)
web_setup() {
  for tool in emcc emcmake emmake emar tclsh; do
    command -v "$tool" >/dev/null || die "$tool is missing (make web installs it)"
  done
  # Debian's emcc needs its JavaScript modules from the system node path.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  flags="-O2 -ffile-prefix-map=$deps_base=/deps"
  cmake_wrap=emcmake
  cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags")
}
web_toolchain() { emcc --version 2>/dev/null | head -n1; }
web_libsdl2() { cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF; }
web_freetype() {
  cmake_lib freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
# SDL_image with its built-in PNG/JPEG decoders (stb) and miniz for saving PNG; no system codecs.
web_libsdl2-image() {
  cmake_lib libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=ON -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG_SAVE=OFF
}
web_libsdl2-ttf() {
  cmake_lib libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
}
# The game's clips are WAV, which SDL_mixer reads itself; every other codec stays out of the page.
web_libsdl2-mixer() {
  cmake_lib libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON
}
web_fmtlib() { cmake_lib fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON; }
# Compiled for one thread. The page has no shared memory between connections, so there is no WAL:
# the store keeps a rollback journal there.
web_sqlite3() {
  sqlite_amalgamation || return 1
  emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_DEPRECATED -c "$work/sqlite3/sqlite3.c" -o "$work/sqlite3/sqlite3.o" || return 1
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcsD "$prefix/lib/libsqlite3.a" "$work/sqlite3/sqlite3.o"
  cp "$work/sqlite3/sqlite3.h" "$prefix/include/"
}
# libcrypto only: a generic 32-bit target without assembly, threads or engines. Its compiled-in
# directories name no path of this machine.
web_openssl() {
  local b=$work/openssl
  rm -rf "$b" && cp -a "${src[openssl]}" "$b"
  (cd "$b" &&
    emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-async \
      no-sock no-ui-console no-tests no-afalgeng no-legacy \
      --prefix=/deps --openssldir=/ssl CROSS_COMPILE= CC=emcc AR=emar RANLIB=emranlib \
      CFLAGS="$flags" &&
    emmake make -j "$jobs" CROSS_COMPILE= build_generated &&
    emmake make -j "$jobs" CROSS_COMPILE= libcrypto.a) || return 1
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$b/libcrypto.a" "$prefix/lib/"
  cp -r "$b/include/openssl" "$prefix/include/"
}
web_icu() { icu_headers; }

win_host=x86_64-w64-mingw32
windows_sources=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz libsdl2 libsdl2-image libsdl2-ttf
  libsdl2-mixer openssl sqlite3 curl icu fmtlib googletest)
windows_setup() {
  for tool in $win_host-gcc-posix $win_host-g++-posix $win_host-windres $win_host-strip cmake ninja tclsh make; do
    command -v "$tool" >/dev/null || die "$tool is missing (make windows installs it)"
  done
  toolchain=$repo/cmake/mingw-w64-x86_64.cmake
  flags="-O2 -ffile-prefix-map=$deps_base=/deps"
  cmake_wrap=
  cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUINTARO_WIN_DEPS="$prefix"
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_POLICY_DEFAULT_CMP0074=NEW
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp)
  export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
}
windows_toolchain() { grep -v "^#" "$repo/cmake/mingw-w64-x86_64.cmake"; $win_host-gcc-posix --version | head -n1; }
windows_zlib() {
  # Debian's tarball leaves out win32/, whose version resource the DLL's build expects.
  mkdir -p "${src[zlib]}/win32" &&
    printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nBEGIN\nEND\n' >"${src[zlib]}/win32/zlib1.rc"
  cmake_lib zlib -DBUILD_SHARED_LIBS=ON
}
windows_libpng1.6() {
  cmake_lib libpng1.6 -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix"
}
windows_libjpeg-turbo() { cmake_lib libjpeg-turbo -DWITH_SIMD=0 -DWITH_TURBOJPEG=0 -DENABLE_STATIC=0; }
windows_freetype() {
  cmake_lib freetype -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DZLIB_ROOT="$prefix"
}
windows_harfbuzz() {
  cmake_lib harfbuzz -DBUILD_SHARED_LIBS=ON -DHB_HAVE_FREETYPE=ON -DHB_BUILD_TESTS=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF
}
windows_libsdl2() { cmake_lib libsdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF; }
windows_libsdl2-image() {
  cmake_lib libsdl2-image -DBUILD_SHARED_LIBS=ON -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
}
windows_libsdl2-ttf() {
  cmake_lib libsdl2-ttf -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
}
windows_libsdl2-mixer() {
  cmake_lib libsdl2-mixer -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_SAMPLES=OFF
}
# The libraries only (no openssl.exe), without engines or the legacy provider, which the game and
# curl do without. The compiled-in directories are under the game's own folder in Program Files,
# which only an administrator can write to, never a path of this machine. libcrypto also keeps the
# compiler line it was built with (OpenSSL_version), so the prefix map rides inside a compiler
# named without a path instead of in CFLAGS.
windows_openssl() {
  local b=$work/openssl bin=$work/openssl-bin
  rm -rf "$b" "$bin" && mkdir -p "$b" "$bin"
  printf '#!/bin/sh\nexec /usr/bin/%s-gcc-posix -ffile-prefix-map=%s=/deps "$@"\n' "$win_host" "$deps_base" \
    >"$bin/$win_host-gcc-posix"
  chmod +x "$bin/$win_host-gcc-posix"
  (cd "$b" && export PATH="$bin:$PATH" && "${src[openssl]}/Configure" mingw64 shared no-tests no-engine no-legacy \
     --cross-compile-prefix=$win_host- CC=gcc-posix CXX=g++-posix \
     "--prefix=C:/Program Files/Quintaro" --openssldir=ssl CFLAGS=-O2 LDFLAGS=-Wl,--no-insert-timestamp &&
   make -j "$jobs" build_libs) || return 1
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
  cp "$b"/libcrypto-3-x64.dll "$b"/libssl-3-x64.dll "$prefix/bin/"
  cp "$b"/libcrypto.dll.a "$b"/libssl.dll.a "$prefix/lib/"
  cp -r "${src[openssl]}/include/openssl" "$prefix/include/"
  cp "$b"/include/openssl/*.h "$prefix/include/openssl/"
}
windows_sqlite3() {
  sqlite_amalgamation || return 1
  (cd "$work/sqlite3" &&
   $win_host-gcc-posix $flags -shared -o libsqlite3-0.dll sqlite3.c -DSQLITE_THREADSAFE=1 \
     -Wl,--out-implib,libsqlite3.dll.a -Wl,--no-insert-timestamp &&
   install -D -m644 sqlite3.h "$prefix/include/sqlite3.h" &&
   install -D -m644 sqlite3ext.h "$prefix/include/sqlite3ext.h" &&
   install -D -m644 libsqlite3.dll.a "$prefix/lib/libsqlite3.dll.a" &&
   install -D -m755 libsqlite3-0.dll "$prefix/bin/libsqlite3-0.dll")
}
# HTTP and HTTPS only. No CA bundle or path of this machine: the game asks for the Windows
# certificate store.
windows_curl() {
  cmake_lib curl -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCURL_DISABLE_LDAP=ON -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_ZLIB=ON -DENABLE_UNICODE=ON -DOPENSSL_ROOT_DIR="$prefix" -DZLIB_ROOT="$prefix"
}
windows_icu() { icu_headers; }
windows_fmtlib() { cmake_lib fmtlib -DBUILD_SHARED_LIBS=OFF -DFMT_TEST=OFF -DFMT_DOC=OFF; }
windows_googletest() { cmake_lib googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON; }
# What the packages ship beside the game: each library's Debian copyright file, the mingw runtime's
# licences (googletest is only in the tests) and the runtime DLLs themselves.
windows_finish() {
  mkdir -p "$prefix/licenses"
  for pkg in "${windows_sources[@]}"; do
    [ "$pkg" = googletest ] || [ "$pkg" = icu ] || cp "${src[$pkg]}/debian/copyright" "$prefix/licenses/$pkg.txt"
  done
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licenses/gcc-mingw-w64-runtime.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licenses/mingw-w64.txt"
  local gccdir
  gccdir=$(dirname "$($win_host-gcc-posix -print-libgcc-file-name)")
  for dll in libgcc_s_seh-1.dll libstdc++-6.dll libssp-0.dll; do cp "$gccdir/$dll" "$prefix/bin/"; done
  cp "/usr/$win_host/lib/libwinpthread-1.dll" "$prefix/bin/"
  # Stripped once here, so every package holds the same bytes; strip would date each DLL's header
  # at the time it ran (the linker leaves it at 0, --no-insert-timestamp).
  SOURCE_DATE_EPOCH=0 $win_host-strip --strip-unneeded "$prefix"/bin/*.dll
  rm -f "$prefix"/bin/*.exe
}
web_finish() { :; }

# --- the cache -------------------------------------------------------------------------------------
case $port in
  web | windows) ;;
  *) die "usage: tools/deps/build.sh web|windows [--print]" ;;
esac
case $mode in build | --print) ;; *) die "unknown argument $mode" ;; esac
sources_var="${port}_sources[@]"
sources=("${!sources_var}")

# The port's pins, recipes and compiler make its cache's name.
hash=$(
  for pkg in "${sources[@]}"; do echo "$pkg=$(deps_pin "$pkg")"; done
  declare -f cmake_lib icu_headers sqlite_amalgamation "${port}_setup" "${port}_finish"
  for pkg in "${sources[@]}"; do declare -f "${port}_$pkg"; done
  "${port}_toolchain"
)
hash=$(echo "$hash" | sha256sum | cut -c1-12)
cache=$deps_base/$port-$hash
prefix=$cache/prefix
if [ "$mode" = --print ]; then
  echo "$prefix"
  [ -f "$cache/complete" ]
  exit
fi
[ -f "$cache/complete" ] && { echo "$prefix"; exit 0; }

mkdir -p "$cache"
exec 9>"$cache.lock"
flock 9
[ -f "$cache/complete" ] && { echo "$prefix"; exit 0; }
"${port}_setup"
work=$cache/build
log=$cache/build.log
mkdir -p "$work" "$prefix/.stamps" "$deps_base/src"
: >"$log"
say "Building the $port libraries into $cache (log: $log)"

# Sources: each pinned version unpacked once (with Debian's patches) and shared by the ports.
declare -A src
deps_apt_setup
fetch() {  # fetch SOURCE: unpacks its pinned version (with Debian's patches) under $deps_base/src
  local pkg=$1 ver dir tmp
  ver=$(deps_pin "$pkg")
  [ -n "$ver" ] || die "$pkg has no pin in $deps_pins"
  dir=$deps_base/src/$pkg-${ver#*:}
  (
    flock 7
    [ -d "$dir" ] && exit 0
    if ! deps_served "$pkg" "$ver"; then
      die "the mirror no longer serves $pkg=$ver (its newest: $(deps_newest "$pkg")); run tools/deps/pins.sh --update, which moves the pins to the newest revisions"
    fi
    tmp=$deps_base/src/.fetch-$pkg
    rm -rf "$tmp" && mkdir -p "$tmp"
    (cd "$tmp" && apt-get source -qq -o DPkg::Lock::Timeout=600 "$pkg=$ver") >>"$log" 2>&1 ||
      die "apt-get source $pkg=$ver failed (see $log)"
    mv "$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)" "$dir"
    rm -rf "$tmp"
  ) 7>"$deps_base/src/.lock-$pkg" || exit 1
  src[$pkg]=$dir
}
# The lists are read afresh once, and only when some source has to be fetched.
for pkg in "${sources[@]}"; do
  ver=$(deps_pin "$pkg")
  if [ ! -d "$deps_base/src/$pkg-${ver#*:}" ]; then
    say "  reading the source lists of Debian bookworm"
    deps_apt_update >>"$log" 2>&1 || die "apt-get update failed (see $log)"
    break
  fi
done
for pkg in "${sources[@]}"; do fetch "$pkg"; done

n=0 t_all=$SECONDS
for pkg in "${sources[@]}"; do
  n=$((n + 1))
  [ -f "$prefix/.stamps/$pkg" ] && continue
  say "  [$n/${#sources[@]}] $pkg $(deps_pin "$pkg")"
  echo "=== $pkg" >>"$log"
  t0=$SECONDS
  if ! (set -e; "${port}_$pkg") >>"$log" 2>&1; then
    say "build-deps: building $pkg failed; the end of $log:"
    tail -n 30 "$log" >&2
    exit 1
  fi
  say "        $((SECONDS - t0)) s"
  touch "$prefix/.stamps/$pkg"
done
"${port}_finish" >>"$log" 2>&1 || die "finishing the $port prefix failed (see $log)"
rm -rf "$work"
for pkg in "${sources[@]}"; do echo "$pkg=$(deps_pin "$pkg")"; done >"$cache/complete.tmp"
mv "$cache/complete.tmp" "$cache/complete"
say "The $port libraries are ready ($((SECONDS - t_all)) s)"
echo "$prefix"
