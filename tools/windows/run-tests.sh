#!/usr/bin/env bash
# Runs the Windows build's tests under wine64, headless: each layer's test program (one process per
# shard of it), then a scripted session whose trace and screenshot must match the Linux build's
# byte for byte when that build (build/quintaro) is there.
#   tools/windows/run-tests.sh [BUILD_DIR]      (WINEPREFIX: a prefix of the build's own by default)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build-win}" && pwd)
shards=${WIN_TEST_SHARDS:-${JOBS:-4}}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "run-tests.sh: wine64 is missing (apt-get install wine64)" >&2; exit 1; }
# wine makes no menu entries, icons or file types on this machine (winemenubuilder off).
export WINEPREFIX=${WINEPREFIX:-$build/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Headless: wine gets no display, and makes none.
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the wine prefix $WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  # Let the new prefix's setup end first: a Task Scheduler start asked while its service manager
  # is still busy with it never completes, and the reminders' tests would wait on it for ever.
  "$(dirname "$wine")/wineserver" -w
fi

logs=$build/test-logs
rm -rf "$logs"; mkdir -p "$logs"
programs=()
for exe in "$build"/quintaro_*_tests.exe; do programs+=("$(basename "$exe" .exe)"); done
[ ${#programs[@]} -gt 0 ] || { echo "run-tests.sh: no test programs in $build (make windows builds them)" >&2; exit 1; }
# One shard of a test program. wine's service manager now and then never answers a program's first
# Task Scheduler call on a young prefix, and the program then waits for ever: a shard that has not
# ended after SHARD_TIMEOUT seconds is stopped and run once more, saying so.
shard_timeout=${SHARD_TIMEOUT:-600}
run_shard() {
  local program=$1 i=$2 attempt rc
  for attempt in 1 2; do
    rc=0
    (cd "$build" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
       timeout -k 10 "$shard_timeout" "$wine" "./$program.exe" --gtest_brief=1 >"$logs/$program-$i.txt" 2>&1) || rc=$?
    [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] || return "$rc"
    echo "$program shard $i did not end within $shard_timeout s under wine (attempt $attempt)" >&2
  done
  return 1
}
failed=0 passed=0 skipped=0 failures=0
for program in "${programs[@]}"; do
  pids=()
  for ((i = 0; i < shards; i++)); do
    run_shard "$program" "$i" &
    pids+=($!)
  done
  for ((i = 0; i < shards; i++)); do
    wait "${pids[$i]}" || failed=1
  done
  for ((i = 0; i < shards; i++)); do
    f=$logs/$program-$i.txt
    p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$f" | tail -n1)
    s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$f" | tail -n1)
    x=$(grep -c '^\[  FAILED  \] [A-Za-z]' "$f" || true)
    passed=$((passed + ${p:-0})); skipped=$((skipped + ${s:-0})); failures=$((failures + x))
    if grep -q '^\[  FAILED  \]' "$f"; then grep -B30 '^\[  FAILED  \] [A-Za-z]' "$f" | head -n 200 || true; fi
    [ -n "$p" ] || { echo "$program shard $i ended early:"; tail -n 20 "$f"; failed=1; }
  done
  echo "$program: done"
done

# What was skipped on this system, and why.
if [ "$skipped" -gt 0 ]; then
  echo "Skipped here ($skipped):"
  cat "$logs"/*.txt | grep -A1 ': Skipped$' | grep -v -e '^--$' -e ': Skipped$' | sort | uniq -c | sed 's/^/  /'
fi

# The same session on both builds.
if [ -x "$repo/build/quintaro" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  printf 'tap close\ntap spin\nwait 6\ntap betone\ntap spin\nwait 6\ntap betmax\nwait 8\nscreenshot shot.png\nquit\n' >"$work/script.txt"
  args=(--headless --seed 77 --now 2026-12-23T10:00:00Z --script script.txt)
  mkdir -p "$work/linux" "$work/windows"
  cp "$work/script.txt" "$work/linux/"; cp "$work/script.txt" "$work/windows/"
  # One locale on both sides: Linux reads it from LANG, the Windows game from the user locale wine
  # makes of it, and the amounts on screen are grouped the same way.
  (cd "$work/linux" && env -u LC_ALL -u LC_NUMERIC LANG=en_US.UTF-8 \
     "$repo/build/quintaro" "${args[@]}" --data-dir data --trace trace.jsonl >/dev/null 2>&1)
  (cd "$work/windows" && env -u LC_ALL -u LC_NUMERIC LANG=en_US.UTF-8 \
     "$wine" "$build/quintaro-cli.exe" "${args[@]}" --data-dir data --trace trace.jsonl >/dev/null 2>&1)
  if cmp -s "$work/linux/trace.jsonl" "$work/windows/trace.jsonl" && cmp -s "$work/linux/shot.png" "$work/windows/shot.png"; then
    echo "The Windows build's session trace and screenshot are the Linux build's, byte for byte."
    passed=$((passed + 1))
  else
    echo "FAILED: the Windows build's session differs from the Linux build's:"
    diff "$work/linux/trace.jsonl" "$work/windows/trace.jsonl" | head -n 20 || true
    cmp "$work/linux/shot.png" "$work/windows/shot.png" || true
    failures=$((failures + 1)); failed=1
  fi
else
  echo "No Linux build (build/quintaro): the trace comparison with it is left out."
fi

echo "windows: $passed passed, $failures failed, $skipped skipped"
[ $failed = 0 ] && [ $failures = 0 ]
