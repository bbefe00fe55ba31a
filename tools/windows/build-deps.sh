#!/usr/bin/env bash
# Builds the libraries of the Windows build from Debian's source packages, for mingw-w64, into
#   ${QUINTARO_DEPS_CACHE:-~/.cache/quintaro-deps}/win-<hash of the pins, this script, the toolchain>
# and prints that prefix on its last line. A finished prefix holds MANIFEST (the exact versions)
# and is reused as it is; an unfinished one goes on from the last library that completed.
#
# The sources come from `apt-get source` under an APT configuration of our own (deb-src lists in the
# cache), so the system's APT sources are never touched.
#   tools/windows/build-deps.sh [--print-prefix] [-jN]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
pins=$here/pins.txt
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-4}
print_only=0
for a in "$@"; do
  case $a in
    --print-prefix) print_only=1 ;;
    -j*) jobs=${a#-j} ;;
    *) echo "build-deps.sh: unknown argument $a" >&2; exit 2 ;;
  esac
done

base=${QUINTARO_DEPS_CACHE:-$HOME/.cache/quintaro-deps}
hash=$(cat "$pins" "$toolchain" "$here/build-deps.sh" | sha256sum | cut -c1-12)
prefix=$base/win-$hash
if [ $print_only = 1 ]; then echo "$prefix"; exit 0; fi
if [ -f "$prefix/MANIFEST" ]; then echo "$prefix"; exit 0; fi

host=x86_64-w64-mingw32
for tool in $host-gcc-posix $host-g++-posix $host-windres cmake ninja tclsh dpkg-source make; do
  command -v "$tool" >/dev/null || {
    echo "build-deps.sh: $tool is missing; run make deps (tools/debian-packages.txt)" >&2; exit 1; }
done

mkdir -p "$base"
exec 9>"$base/.lock-$hash"
flock 9
[ -f "$prefix/MANIFEST" ] && { echo "$prefix"; exit 0; }

work=$base/work-$hash
aptdir=$base/apt
mkdir -p "$prefix/.stamps" "$work" "$aptdir"/{lists/partial,cache/archives/partial,etc/sources.list.d,etc/preferences.d}
log=$work/build.log
: > "$log"
echo "Building the Windows libraries into $prefix (log: $log)" >&2

# --- sources -----------------------------------------------------------------------------------
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$aptdir/etc/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
cat > "$aptdir/apt.conf" <<EOF
Dir::State "$aptdir";
Dir::State::Lists "$aptdir/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$aptdir/cache";
Dir::Etc::SourceList "$aptdir/etc/sources.list";
Dir::Etc::SourceParts "$aptdir/etc/sources.list.d";
Dir::Etc::Preferences "$aptdir/etc/preferences";
Dir::Etc::PreferencesParts "$aptdir/etc/preferences.d";
APT::Sandbox::User "root";
EOF
export APT_CONFIG=$aptdir/apt.conf
apt-get update -qq >>"$log" 2>&1 || { echo "build-deps.sh: apt-get update failed (see $log)" >&2; exit 1; }

declare -A srcdir
manifest=$work/MANIFEST
: > "$manifest"
while read -r pkg pattern; do
  [ -n "${pkg%%#*}" ] || continue
  # The newest version of the package that matches the pin and that the mirror serves.
  candidates=$(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | while read -r v; do
      # shellcheck disable=SC2053
      [[ $v == $pattern ]] && echo "$v"; done | sort -Vru)
  if [ -z "$candidates" ]; then
    echo "build-deps.sh: no source of $pkg matches $pattern in Debian bookworm; update $pins" >&2
    exit 1
  fi
  dir=
  for version in $candidates; do
    if [ -d "$base/src/$pkg-${version#*:}" ]; then dir=$base/src/$pkg-${version#*:}; break; fi
    rm -rf "$work/dl-$pkg"; mkdir -p "$work/dl-$pkg"
    if (cd "$work/dl-$pkg" && apt-get source -qq "$pkg=$version" >>"$log" 2>&1); then
      mkdir -p "$base/src"
      found=$(find "$work/dl-$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
      dir=$base/src/$pkg-${version#*:}
      mv "$found" "$dir"
      rm -rf "$work/dl-$pkg"
      break
    fi
    echo "build-deps.sh: $pkg $version could not be fetched; trying an older one" >>"$log"
  done
  rm -rf "$work/dl-$pkg"
  if [ -z "$dir" ]; then
    echo "build-deps.sh: apt-get source $pkg ($pattern) failed for every version (see $log)" >&2
    exit 1
  fi
  echo "$pkg $version" >> "$manifest"
  srcdir[$pkg]=$dir
done < "$pins"

# --- building ----------------------------------------------------------------------------------
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUINTARO_WIN_DEPS="$prefix"
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)

cmake_pkg() {  # cmake_pkg <package> <source subdir or .> <cmake args...>
  local pkg=$1 sub=$2; shift 2
  local b=$work/build/$pkg
  rm -rf "$b"
  { cmake -S "${srcdir[$pkg]}/$sub" -B "$b" "${cmake_common[@]}" "$@" \
    && cmake --build "$b" -j "$jobs" && cmake --install "$b"; } >>"$log" 2>&1
}

step() {  # step <package> <function>: runs once per prefix
  local pkg=$1 fn=$2
  [ -f "$prefix/.stamps/$pkg" ] && return 0
  echo "  $pkg ${srcdir[$pkg]##*/}" >&2
  echo "=== $pkg" >>"$log"
  if ! "$fn"; then
    echo "build-deps.sh: building $pkg failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  touch "$prefix/.stamps/$pkg"
}

b_zlib() {
  # Debian's tarball leaves out win32/, whose version resource the DLL's build expects.
  mkdir -p "${srcdir[zlib]}/win32" \
    && printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nBEGIN\nEND\n' > "${srcdir[zlib]}/win32/zlib1.rc"
  cmake_pkg zlib . -DBUILD_SHARED_LIBS=ON
}
b_png() { cmake_pkg libpng1.6 . -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
            -DZLIB_ROOT="$prefix"; }
b_jpeg() { cmake_pkg libjpeg-turbo . -DWITH_SIMD=0 -DWITH_TURBOJPEG=0 -DENABLE_STATIC=0; }
b_freetype() { cmake_pkg freetype . -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
                 -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DZLIB_ROOT="$prefix"; }
b_harfbuzz() { cmake_pkg harfbuzz . -DBUILD_SHARED_LIBS=ON -DHB_HAVE_FREETYPE=ON -DHB_BUILD_TESTS=OFF \
                 -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF; }
b_sdl2() { cmake_pkg libsdl2 . -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF; }
b_sdl2_image() { cmake_pkg libsdl2-image . -DBUILD_SHARED_LIBS=ON -DSDL2IMAGE_VENDORED=OFF \
                   -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF \
                   -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
                   -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF; }
b_sdl2_ttf() { cmake_pkg libsdl2-ttf . -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
                 -DSDL2TTF_SAMPLES=OFF; }
b_sdl2_mixer() { cmake_pkg libsdl2-mixer . -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF \
                   -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
                   -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF \
                   -DSDL2MIXER_SAMPLES=OFF; }
b_openssl() {
  local b=$work/build/openssl
  rm -rf "$b"; mkdir -p "$b"
  (cd "$b" && "${srcdir[openssl]}/Configure" mingw64 shared no-tests \
     --prefix="$prefix" --libdir=lib --openssldir="$prefix/ssl" \
     CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres \
   && make -j "$jobs" build_sw && make install_sw) >>"$log" 2>&1
}
b_sqlite() {
  # The amalgamation is made by the source tree's own native tools; the library from it by mingw.
  local b=$work/build/sqlite3
  rm -rf "$b"; mkdir -p "$b"
  (cd "$b" && "${srcdir[sqlite3]}/configure" --disable-tcl >/dev/null && make sqlite3.c \
   && $host-gcc-posix -O2 -shared -o libsqlite3-0.dll sqlite3.c \
        -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 \
        -Wl,--out-implib,libsqlite3.dll.a \
   && install -D -m644 sqlite3.h "$prefix/include/sqlite3.h" \
   && install -D -m644 sqlite3ext.h "$prefix/include/sqlite3ext.h" \
   && install -D -m644 libsqlite3.dll.a "$prefix/lib/libsqlite3.dll.a" \
   && install -D -m755 libsqlite3-0.dll "$prefix/bin/libsqlite3-0.dll") >>"$log" 2>&1
}
b_curl() {
  # No CA bundle or path of the build machine: the game asks for the Windows certificate store.
  cmake_pkg curl . -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCURL_DISABLE_LDAP=ON -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_ZLIB=ON -DENABLE_UNICODE=ON -DOPENSSL_ROOT_DIR="$prefix" -DZLIB_ROOT="$prefix"
}
b_icu() {
  # ICU cross-builds with the tools of a native build of the same tree.
  local src=${srcdir[icu]}/source native=$work/build/icu-native cross=$work/build/icu
  rm -rf "$native" "$cross"; mkdir -p "$native" "$cross"
  (cd "$native" && "$src/configure" --disable-tests --disable-samples --disable-extras >/dev/null \
     && make -j "$jobs") >>"$log" 2>&1 || return 1
  (cd "$cross" && "$src/configure" --host=$host --with-cross-build="$native" --prefix="$prefix" \
     --enable-static --disable-shared --disable-tests --disable-samples --disable-extras \
     --disable-layoutex --disable-icuio --disable-tools \
     CC=$host-gcc-posix CXX=$host-g++-posix CXXFLAGS="-O2 -std=c++17" CFLAGS=-O2 \
   && make -j "$jobs" && make install) >>"$log" 2>&1 || return 1
  # The data library that `make install` copies for mingw is a stub; the real one stays in lib/.
  cp "$cross/lib/sicudt.a" "$prefix/lib/libsicudt.a"
}
b_fmt() { cmake_pkg fmtlib . -DBUILD_SHARED_LIBS=OFF -DFMT_TEST=OFF -DFMT_DOC=OFF; }
b_gtest() { cmake_pkg googletest . -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON; }

step zlib b_zlib
step libpng1.6 b_png
step libjpeg-turbo b_jpeg
step freetype b_freetype
step harfbuzz b_harfbuzz
step libsdl2 b_sdl2
step libsdl2-image b_sdl2_image
step libsdl2-ttf b_sdl2_ttf
step libsdl2-mixer b_sdl2_mixer
step openssl b_openssl
step sqlite3 b_sqlite
step curl b_curl
step icu b_icu
step fmtlib b_fmt
step googletest b_gtest

# The licences of what the packages ship: each library's Debian copyright file, and the mingw
# runtime's (googletest is only in the tests).
mkdir -p "$prefix/licenses"
while read -r pkg _; do
  [ "$pkg" = googletest ] || cp "${srcdir[$pkg]}/debian/copyright" "$prefix/licenses/$pkg.txt"
done < "$manifest"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licenses/gcc-mingw-w64-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licenses/mingw-w64.txt"

# The mingw runtime the DLLs and the game need beside them.
gccdir=$(dirname "$($host-gcc-posix -print-libgcc-file-name)")
for dll in libgcc_s_seh-1.dll libstdc++-6.dll libssp-0.dll; do cp "$gccdir/$dll" "$prefix/bin/"; done
cp "/usr/$host/lib/libwinpthread-1.dll" "$prefix/bin/"

cp "$manifest" "$prefix/MANIFEST"
rm -rf "$work/build"
echo "$prefix"
