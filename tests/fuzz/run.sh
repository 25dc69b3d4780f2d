#!/usr/bin/env bash
# Builds the fuzz targets with clang, everything instrumented for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/, and runs each for RUNS inputs in all (default
# 1,000,000), split over JOBS parallel fuzzing processes (default 8). Logs: build-fuzz/fuzz-logs/.
# Usage: tests/fuzz/run.sh [RUNS] [TARGET...]   (targets default to profile_fuzz and settings_fuzz)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-1000000}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile_fuzz settings_fuzz)
jobs=${JOBS:-8}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -B build-fuzz -S . -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DVITRANE2_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j 8 --target "${targets[@]}"
status=0
for target in "${targets[@]}"; do
  corpus="$root/build-fuzz/fuzz-corpus/$target"
  logs="$root/build-fuzz/fuzz-logs/$target"
  mkdir -p "$corpus" "$logs"
  rm -f "$logs"/fuzz-*.log
  # Each job runs its share; a crash stops that job and leaves crash-* in the log directory.
  (cd "$logs" && "$root/build-fuzz/tests/$target" -runs=$(( (runs + jobs - 1) / jobs )) \
      -jobs="$jobs" -workers="$jobs" -max_len=1024 -print_final_stats=1 \
      "$corpus" "$root/tests/fuzz/corpus/$target" >/dev/null 2>&1) || status=1
  done_runs=$(cat "$logs"/fuzz-*.log | sed -n 's/^Done \([0-9]*\) runs.*/\1/p' | awk '{s += $1} END {print s + 0}')
  echo "$target: ${done_runs:-0} inputs run in $jobs jobs"
  if ls "$logs"/crash-* "$logs"/leak-* "$logs"/timeout-* >/dev/null 2>&1 ||
     grep -l -E "ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error" "$logs"/fuzz-*.log; then
    echo "$target: FAILED, see $logs"; status=1
  fi
done
exit $status
