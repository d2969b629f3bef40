#!/usr/bin/env bash
# Runs each fuzz target for FUZZ_SECONDS (default 60) from its seed corpus in fuzz/corpus/.
# A finding fails the run and prints the reproducer's path; reproduce it with
#   build-fuzz/fuzz/<target> <reproducer>
set -uo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-$(ls fuzz/corpus)}
status=0
for target in $targets; do
  work="$build/corpus/$target"
  findings="$build/findings/$target/"
  mkdir -p "$work" "$findings"
  log="$build/fuzz-$target.log"
  echo "fuzz: $target for ${seconds}s (log $log)"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$findings" -print_final_stats=1 "$work" "fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" | sed "s/^/  /"
  if [ $rc -ne 0 ]; then
    status=1
    echo "fuzz: $target FOUND A PROBLEM (exit $rc)"
    grep -E 'Test unit written to|ERROR:|SUMMARY:' "$log" | sed "s/^/  /"
  fi
done
exit $status
