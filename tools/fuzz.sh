#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz/ (preset fuzz, build-fuzz/) and runs each of them.
#
#   tools/fuzz.sh                    every harness for 20 s (what CI runs)
#   tools/fuzz.sh --seconds 0 NAME   one harness until stopped (Ctrl-C) or until it finds something
#   tools/fuzz.sh --seconds 600      every harness for ten minutes
#
# Each harness starts from its seeds in tests/fuzz/corpus/NAME/ and keeps what it learns in
# build-fuzz/corpus/NAME/; a finding is written to build-fuzz/findings/ and fails the run.
# Prints the executions each harness made.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --seconds=*) seconds=${1#*=}; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [ ${#names[@]} -eq 0 ]; then
  names=(fuzz_script_line fuzz_stored_value fuzz_promotion fuzz_picture fuzz_ad_behaviour fuzz_date_time)
fi

tools/ensure-deps.sh tools/debian-packages.txt tools/debian-packages-dev.txt
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${names[@]}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p build-fuzz/findings
status=0
for name in "${names[@]}"; do
  mkdir -p "build-fuzz/corpus/$name"
  log="build-fuzz/$name.log"
  if build-fuzz/tests/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$name-" "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$name: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "$name: FINDING (see $log and build-fuzz/findings/)"
    tail -30 "$log"
    status=1
  fi
done
exit $status
