#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given number of seconds
# (all at once), each from a copy of its committed corpus. Fails if any of
# them finds a crash, a sanitizer error, a broken property or a hang.
#   fuzz/run.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS}
build=build/fuzz
targets=(line_reader_fuzz console_write_fuzz key_decoder_fuzz frame_writer_fuzz issue_archive_fuzz)

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOP_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

# Each run grows a copy of its corpus in the build folder, never in the source.
runs=$build/runs
rm -rf "$runs"
mkdir -p "$build/artifacts"

declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "$runs/$target"
  cp fuzz/corpus/"$target"/* "$runs/$target/"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$runs/$target" >"$build/artifacts/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    status=passed
  else
    status=FAILED
    failed=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/artifacts/$target.log")
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/artifacts/$target.log" | tail -1)
  echo "$target: $status, ${executions:-?} executions, ${coverage:-cov: ?}," \
    "corpus $(ls "$runs/$target" | wc -l) files (log: $build/artifacts/$target.log)"
done
exit "$failed"
