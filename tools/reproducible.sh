#!/usr/bin/env bash
# Builds release artefacts in two fresh clones of HEAD, at different paths and one after the other,
# and compares them byte for byte:
#   deb   the Debian package (build/quintaro_<version>_<arch>.deb)
#   zip   the Windows ZIP (and the MSI, whose differences are listed but do not fail the check)
#   web   the web bundle (every file of build-web/site/)
#
#   tools/reproducible.sh [--first DIR] deb|zip|web...
#     --first DIR   take the .deb of DIR, a build of this same tree that `make package` made, as the
#                   first of the two instead of building a clone for it (what CI does)
# The clones are made in a temporary directory and removed afterwards (KEEP=1 keeps them). The
# library caches of the ports (tools/deps/build.sh) are shared: they are built from pinned sources
# and hold no path of a clone.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
first=
kinds=()
while [ $# -gt 0 ]; do
  case $1 in
    --first) first=$(cd "$2" && pwd); shift 2 ;;
    deb | zip | web) kinds+=("$1"); shift ;;
    *) echo "reproducible.sh: unknown argument $1 (deb, zip, web, --first DIR)" >&2; exit 2 ;;
  esac
done
[ ${#kinds[@]} -gt 0 ] || kinds=(deb zip web)

work=$(mktemp -d /tmp/quintaro-reproducible.XXXXXX)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
# Two clones whose paths differ in length too, so nothing can line up by chance.
clones=("$work/a/quintaro" "$work/second/clone/of/quintaro")

clone() {  # clone DIR: a fresh clone of HEAD (committed work only)
  git clone -q --no-hardlinks "$repo" "$1"
  git -C "$1" checkout -q --detach "$(git -C "$repo" rev-parse HEAD)"
}

build_deb() {  # build_deb CLONE: the game alone, packaged
  (cd "$1" && cmake --preset default -DQUINTARO_BUILD_TESTS=OFF -DQUINTARO_BUILD_BENCH=OFF >/dev/null &&
     cmake --build build -j "$jobs" >/dev/null && cmake --build build --target package >/dev/null)
  ls "$1"/build/quintaro_*.deb
}
build_zip() {
  (cd "$1" && make -s windows JOBS="$jobs" WIN_CMAKE_ARGS="-DQUINTARO_BUILD_TESTS=OFF" >/dev/null &&
     NO_CHECK=1 tools/windows/package.sh build-win >/dev/null)
  ls "$1"/build-win/packages/*.zip
}
build_web() {
  (cd "$1" && make -s web JOBS="$jobs" >/dev/null)
  echo "$1/build-web/site"
}

failed=0
for kind in "${kinds[@]}"; do
  start=$SECONDS
  outs=()
  for i in 0 1; do
    if [ "$kind" = deb ] && [ $i = 0 ] && [ -n "$first" ]; then
      outs+=("$(ls "$first"/quintaro_*.deb)")
      continue
    fi
    [ -d "${clones[$i]}" ] || clone "${clones[$i]}"
    echo "reproducible: building the $kind in ${clones[$i]}" >&2
    outs+=("$("build_$kind" "${clones[$i]}")")
  done
  case $kind in
    web)
      if diff -rq "${outs[0]}" "${outs[1]}"; then
        echo "reproducible: web bundle identical ($(find "${outs[0]}" -type f | wc -l) files, $((SECONDS - start)) s)"
      else
        echo "reproducible: the web bundles differ" >&2; failed=1
      fi ;;
    *)
      if cmp "${outs[0]}" "${outs[1]}"; then
        echo "reproducible: $(basename "${outs[0]}") identical ($((SECONDS - start)) s)"
      else
        echo "reproducible: the two $(basename "${outs[0]}") differ" >&2; failed=1
      fi ;;
  esac
  if [ "$kind" = zip ]; then
    # wixl gives every build a new package code and dates it; how many bytes that is, is said.
    msi=("${clones[0]}"/build-win/packages/*.msi "${clones[1]}"/build-win/packages/*.msi)
    if cmp -s "${msi[0]}" "${msi[1]}"; then
      echo "reproducible: $(basename "${msi[0]}") identical"
    else
      echo "reproducible: the MSIs differ (not checked): $(cmp -l "${msi[0]}" "${msi[1]}" | wc -l) bytes"
    fi
  fi
done
exit $failed
