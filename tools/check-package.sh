#!/usr/bin/env bash
# The Debian package as CI checks it: build it, hold it to lintian (pedantic) and the desktop and
# AppStream validators, then unpack it into a temporary root and play a scripted headless session
# with the unpacked program from another directory; its screenshot and trace must be those of the
# build tree's program for the same script.
#
#   tools/check-package.sh [BUILD_DIR]     (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)

cmake --build "$build" --target package
debs=("$build"/quintaro_*_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "check-package: expected one package in $build, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

lintian --pedantic --fail-on error,warning,pedantic "$deb"
desktop-file-validate "$build"/desktop/*.desktop
appstreamcli validate --no-net "$build"/desktop/*.metainfo.xml

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
# No path of this machine's source or build tree in any file of the package.
if grep -rlF -e "$repo" -e "$build" "$tmp/root"; then
  echo "check-package: the files above name the build machine's tree ($repo)" >&2
  exit 1
fi
# The package links its unchanged fonts to the font packages it depends on; in this root those
# packages are the system's own.
ln -s /usr/share/fonts "$tmp/root/usr/share/fonts"

play() {  # play NAME PROGRAM: the session in $tmp/NAME, started there
  mkdir -p "$tmp/$1"
  (cd "$tmp/$1" && env -u QUINTARO_ASSETS XDG_CACHE_HOME="$tmp/$1/cache" "$2" --headless --seed 1 \
      --now 2026-12-23T10:00:00Z --data-dir "$tmp/$1/data" --script "$repo/packaging/screenshot-session.txt" \
      --trace "$tmp/$1/trace.jsonl")
}
play build "$build/quintaro"
play unpacked "$tmp/root/usr/games/quintaro"
cmp "$tmp/build/screenshot.png" "$tmp/unpacked/screenshot.png"
cmp "$tmp/build/trace.jsonl" "$tmp/unpacked/trace.jsonl"
echo "check-package: $(basename "$deb") is clean and plays as the build tree does"
