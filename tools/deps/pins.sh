#!/usr/bin/env bash
# Lists the pins of tools/deps/pins.txt that have a newer revision on the mirror (bookworm, its
# updates and its security suite), one `source pinned -> newest` a line; prints nothing when all are
# current. It never fails for that: only when the mirror cannot be read.
#
#   tools/deps/pins.sh            list the pins with a newer revision
#   tools/deps/pins.sh --update   rewrite pins.txt with the newest revisions (and list what moved)
set -euo pipefail
# shellcheck source=tools/deps/apt.sh
. "$(dirname "$0")/apt.sh"
update=0
case ${1:-} in
  "") ;;
  --update) update=1 ;;
  *) echo "pins.sh: unknown argument $1 (see the head of $0)" >&2; exit 2 ;;
esac

deps_apt_setup
deps_apt_update >&2 || { echo "pins.sh: apt-get update of the source lists failed" >&2; exit 1; }
edits=()
while read -r pkg pinned; do
  newest=$(deps_newest "$pkg")
  if [ -z "$newest" ]; then
    echo "pins.sh: the mirror serves no source of $pkg" >&2
    exit 1
  fi
  if [ "$newest" != "$pinned" ] && dpkg --compare-versions "$newest" gt "$pinned"; then
    echo "$pkg $pinned -> $newest"
    edits+=("$pkg=$newest")
  fi
done < <(deps_pin_lines)

if [ $update = 1 ] && [ ${#edits[@]} -gt 0 ]; then
  # Each edited line is replaced whole; comments and order stay.
  awk -v edits="${edits[*]}" 'BEGIN { n = split(edits, e, " "); for (i = 1; i <= n; i++) {
        split(e[i], kv, "="); want[kv[1]] = e[i] } }
      { split($0, kv, "="); if (kv[1] in want) print want[kv[1]]; else print }' \
    "$deps_pins" >"$deps_pins.new"
  mv "$deps_pins.new" "$deps_pins"
  echo "pins.sh: updated ${#edits[@]} pin(s) in $deps_pins" >&2
fi
