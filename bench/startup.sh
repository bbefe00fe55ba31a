#!/bin/bash
# Start-up to the first presented frame and peak resident memory, each run as a fresh process:
# the game (a returning player on a real store, quitting after its first frame) against the bare
# SDL program that loads and draws the same background picture, alternating. The first present is
# timed by a preloaded shim (bench/baseline/first_present.c) the same way in both, from just
# before the launch. Both use the display and renderer of this environment; with no DISPLAY, both
# run on SDL's dummy video driver.
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=dummy
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/quintaro" prefs --data-dir "$data" set OpenCount 10 >/dev/null
"$build/quintaro" --data-dir "$data" --frames 1 2>/dev/null  # the store made, the file caches warm

python3 - "$build" "$data" "$runs" <<'PY'
import os, resource, statistics, subprocess, sys, time
build, data, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
programs = {
    "bare SDL": [f"{build}/quintaro_bare_sdl", f"{build}/assets/Images/bg.png"],
    "game": [f"{build}/quintaro", "--data-dir", data, "--frames", "1"],
}
stamp = os.path.join(data, "first-present")
env = dict(os.environ, LD_PRELOAD=f"{build}/libquintaro_first_present.so", QUINTARO_FIRST_PRESENT_FILE=stamp)
first, peak = {k: [] for k in programs}, {k: [] for k in programs}
for _ in range(runs + 2):
    for name, argv in programs.items():
        if os.path.exists(stamp):
            os.remove(stamp)
        t0 = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        if status != 0:
            sys.exit(f"startup.sh: {name} failed ({status})")
        first[name].append((int(open(stamp).read()) - t0) / 1e6)
        peak[name].append(usage.ru_maxrss)
for name in programs:  # the first two rounds warm up
    first[name], peak[name] = first[name][2:], peak[name][2:]
b, g = statistics.median(first["bare SDL"]), statistics.median(first["game"])
print(f"start-up to first presented frame (median of {runs}): bare SDL {b:.1f} ms, game {g:.1f} ms ({g / b:.2f} x)")
b, g = statistics.median(peak["bare SDL"]), statistics.median(peak["game"])
print(f"peak RSS (median of {runs}): bare SDL {b} KiB, game {g} KiB ({g / b:.2f} x)")
PY
