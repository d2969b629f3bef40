#!/usr/bin/env bash
# Runs each fuzz target for FUZZ_SECONDS (default 60) from its seed corpus in fuzz/corpus/ and
# the test fixtures of its format in tests/fixtures/, with inputs as long as real files get.
# A finding fails the run and prints the reproducer's path; reproduce it with
#   build-fuzz/fuzz/<target> <reproducer>
set -uo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-$(ls fuzz/corpus)}

# The longest input each target is given, and the fixture extensions that seed it: profiles
# reach 1.3 MB (a 33-point grid with 4096-entry curves), images tens of KB at fuzzing speed.
max_len_of() {
  case "$1" in
    fuzz_profile) echo 1400000 ;;
    fuzz_tiff | fuzz_jpeg | fuzz_bmp) echo 65536 ;;
    *) echo 16384 ;;
  esac
}
extensions_of() {
  case "$1" in
    fuzz_profile) echo "icm icc" ;;
    fuzz_tiff) echo "tif tiff" ;;
    fuzz_jpeg) echo "jpg jpeg jpe" ;;
    fuzz_bmp) echo "bmp" ;;
    fuzz_settings) echo "ini" ;;
    fuzz_version) echo "txt" ;;
  esac
}

status=0
for target in $targets; do
  work="$build/corpus/$target"
  findings="$build/findings/$target/"
  fixtures="$build/fixture-seeds/$target"
  mkdir -p "$work" "$findings" "$fixtures"
  for ext in $(extensions_of "$target"); do
    find tests/fixtures -type f -iname "*.$ext" -exec cp {} "$fixtures/" \;
  done
  log="$build/fuzz-$target.log"
  echo "fuzz: $target for ${seconds}s, inputs up to $(max_len_of "$target") bytes (log $log)"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -max_len="$(max_len_of "$target")" -artifact_prefix="$findings" -print_final_stats=1 \
      "$work" "fuzz/corpus/$target" "$fixtures" >"$log" 2>&1
  rc=$?
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" | sed "s/^/  /"
  grep -E '^#[0-9]+.*(DONE|pulse)' "$log" | tail -1 | sed "s/^/  last: /"
  if [ $rc -ne 0 ]; then
    status=1
    echo "fuzz: $target FOUND A PROBLEM (exit $rc)"
    grep -E 'Test unit written to|ERROR:|SUMMARY:' "$log" | sed "s/^/  /"
  fi
done
exit $status
