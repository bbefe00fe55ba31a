#!/bin/bash
# CPU share of one core of the windowed game, idle, against the bare SDL program presenting the
# cabinet picture at 60 frames a second, both on the display and renderer of this environment:
#   - the rules popup a new player is greeted with,
#   - the main screen with the idle light show,
#   - a still screen (after a losing spin: lights dark, no reward due, nothing blinking),
#   - the window minimised.
# Needs an X display with a window manager in DISPLAY (e.g. Xvfb and openbox) and xdotool.
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
secs=${2:-20}
game=$build/quintaro
bare=$build/quintaro_bare_sdl
picture=$build/assets/Images/bg.png
[ -n "${DISPLAY:-}" ] || { echo "idle_cpu.sh: needs DISPLAY (an X server with a window manager)" >&2; exit 2; }
tck=$(getconf CLK_TCK)
data=$(mktemp -d)
mkdir "$data/new"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$data"; }
trap cleanup EXIT

# Ticks of user and system time of a process and all its threads, over `secs`, as % of a core.
cpu() {
  local a b
  a=$(awk '{print $14+$15}' "/proc/$1/stat"); sleep "$secs"; b=$(awk '{print $14+$15}' "/proc/$1/stat")
  awk -v a="$a" -v b="$b" -v t="$tck" -v s="$secs" 'BEGIN { printf "%.2f", (b - a) * 100 / t / s }'
}
prefs() { "$game" prefs --data-dir "$data" "$@" >/dev/null; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

"$bare" "$picture" --seconds $((secs + 4)) & pids+=($!)
sleep 2
bare_cpu=$(cpu "${pids[-1]}")
wait "${pids[-1]}" || true

# A new player: the rules popup greets them.
"$game" --data-dir "$data/new" 2>/dev/null & pids+=($!)
sleep 3
rules_cpu=$(cpu "${pids[-1]}")
kill "${pids[-1]}"

# A returning player (no rules greeting) with both rewards a day away.
later=$(date -u -d '+1 day' '+%Y-%m-%d %H:%M:%S')
prefs set OpenCount 10
prefs set hourly "$later"
prefs set daily "$later"
"$game" --data-dir "$data" 2>/dev/null & gpid=$!; pids+=($gpid)
sleep 3
lights_cpu=$(cpu $gpid)

# Spin until one loses, then let the counters and lights settle.
win=$(xdotool search --sync --pid $gpid | head -1)
still_cpu=
for attempt in $(seq 1 20); do
  before=$("$game" prefs --data-dir "$data" get Credit --default 300)
  xdotool windowactivate --sync "$win" key space 2>/dev/null || xdotool key --window "$win" space
  sleep 6
  after=$("$game" prefs --data-dir "$data" get Credit --default 300)
  if [ "$after" -lt "$before" ]; then still_cpu=$(cpu $gpid); break; fi
done

xdotool windowminimize --sync "$win"
sleep 2
min_cpu=$(cpu $gpid)

echo "bare SDL presenting at 60 fps: ${bare_cpu}% of a core"
echo "rules popup open: ${rules_cpu}% ($(ratio "$rules_cpu" "$bare_cpu") x bare)"
echo "idle light show: ${lights_cpu}% ($(ratio "$lights_cpu" "$bare_cpu") x bare)"
echo "still screen after a losing spin: ${still_cpu:-n/a}% ($( [ -n "$still_cpu" ] && ratio "$still_cpu" "$bare_cpu" || echo n/a) x bare)"
echo "minimised: ${min_cpu}% of a core"
