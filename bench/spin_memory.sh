#!/bin/bash
# Memory over a long session: the peak resident memory of a fresh headless game process that plays
# 50 spins, against one that plays 10,000 (same seed, real store in a fresh data directory, trace
# written out as QA runs do). Flat memory means the two are within a couple of MB.
#   bench/spin_memory.sh [BUILD_DIR] [LONG_SPINS]
set -euo pipefail
build=${1:-build}
long=${2:-10000}
game=$build/quintaro
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak_after() {
  local spins=$1 dir=$work/data-$1
  mkdir -p "$dir"
  "$game" prefs --data-dir "$dir" set Credit 100000000 >/dev/null
  "$game" prefs --data-dir "$dir" set OpenCount 10 >/dev/null
  "$game" prefs --data-dir "$dir" set isReview1.2 True >/dev/null  # asked for a review already
  # A spin every six seconds of game time.
  awk -v n="$spins" 'BEGIN { for (i = 0; i < n; ++i) print "tap spin\nwait 6"; print "quit" }' \
    > "$work/script-$spins"
  /usr/bin/time -f "%M" -o "$work/rss-$spins" "$game" --headless --seed 5 --data-dir "$dir" \
    --script "$work/script-$spins" --trace "$work/trace-$spins" >/dev/null 2>&1
  local settled
  settled=$(grep -c '"event": "settle"' "$work/trace-$spins" || true)
  echo "$(cat "$work/rss-$spins") $settled"
}

read -r short_kib short_settled < <(peak_after 50)
read -r long_kib long_settled < <(peak_after "$long")
echo "peak RSS after $short_settled spins: $short_kib KiB"
echo "peak RSS after $long_settled spins: $long_kib KiB"
echo "growth: $((long_kib - short_kib)) KiB"
