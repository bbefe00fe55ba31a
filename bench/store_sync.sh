#!/bin/bash
# Headless QA at the CPU's speed, with the real store in a fresh data directory:
#  1. SPINS_OFF spins with --store-sync off, wall time against CPU time (user + system), beside
#     SPINS_FULL spins with the default sync, whose every commit waits for the disk;
#  2. the largest the WAL gets (sampled every 10 ms) over SPINS_WAL back-to-back spins with the
#     default sync, against the store's journal limit.
#   bench/store_sync.sh [BUILD_DIR] [SPINS_OFF] [SPINS_FULL] [SPINS_WAL]
set -euo pipefail
build=${1:-build}
spins_off=${2:-10000}
spins_full=${3:-1000}
spins_wal=${4:-100000}
game=$build/quintaro
work=$(mktemp -d)
trap 'kill "${sampler:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

fresh() {  # a data directory with credit for any number of spins
  local dir=$work/data-$1
  mkdir -p "$dir"
  "$game" prefs --data-dir "$dir" set Credit 1000000000 >/dev/null
  "$game" prefs --data-dir "$dir" set OpenCount 10 >/dev/null
  "$game" prefs --data-dir "$dir" set isReview1.2 True >/dev/null
  echo "$dir"
}

script() {  # a spin every six seconds of game time
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; ++i) print "tap spin\nwait 6"; print "quit" }' > "$work/script-$1"
  echo "$work/script-$1"
}

timed() {  # spins, name, headless flags...: prints "wall cpu settled"
  local spins=$1 name=$2
  shift 2
  local dir
  dir=$(fresh "$name")
  /usr/bin/time -f "%e %U %S" -o "$work/time-$name" "$game" --headless --seed 5 --data-dir "$dir" \
    --script "$(script "$spins")" --trace "$work/trace-$name" "$@" >/dev/null 2>&1
  read -r wall user sys < "$work/time-$name"
  echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $(grep -c '"event": "settle"' "$work/trace-$name" || true)"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

read -r wall cpu settled < <(timed "$spins_off" off --store-sync off)
echo "store-sync off:  $settled spins, wall $wall s, CPU $cpu s, wall/CPU $(ratio "$wall" "$cpu")"
read -r wall cpu settled < <(timed "$spins_full" full)
echo "default sync:    $settled spins, wall $wall s, CPU $cpu s, wall/CPU $(ratio "$wall" "$cpu")"

dir=$(fresh wal)
wal=$dir/prefs.sqlite-wal
( max=0; while :; do
    size=$(stat -c %s "$wal" 2>/dev/null || echo 0)
    (( size > max )) && { max=$size; echo "$max" > "$work/wal-max"; }
    sleep 0.01
  done ) &
sampler=$!
start=$SECONDS
"$game" --headless --seed 5 --data-dir "$dir" --script "$(script "$spins_wal")" --trace "$work/trace-wal" \
  >/dev/null 2>&1
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
echo "WAL over $(grep -c '"event": "settle"' "$work/trace-wal" || true) spins with the default sync" \
  "($((SECONDS - start)) s): at most $(cat "$work/wal-max" 2>/dev/null || echo 0) bytes"
