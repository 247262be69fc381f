#!/usr/bin/env bash
# Fuzzes the parsers with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/fuzz.sh TARGET|all [MINUTES] [JOBS]
#   TARGET   one of the names in fuzz/CMakeLists.txt (text, assertion_listing, …), or all
#   MINUTES  how long each target runs (default 10)
#   JOBS     how many targets run at once when TARGET is all (default 6)
# The clang build lives in build/fuzz; each target's findings go to build/fuzz/findings/TARGET
# and its log to build/fuzz/logs/TARGET.log. New inputs are kept in build/fuzz/corpus/TARGET,
# never in the seed corpus of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:?usage: scripts/fuzz.sh TARGET|all [MINUTES] [JOBS]}"
minutes="${2:-10}"
parallel="${3:-6}"
build=build/fuzz

scripts/deps.sh fuzz
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DLULLWICK_FUZZ_ENGINE=libfuzzer \
  -DLULLWICK_BUILD_TESTS=OFF -DLULLWICK_BUILD_BENCH=OFF -DLULLWICK_BUILD_UI=OFF >/dev/null

mapfile -t known < "$build/fuzz-targets.txt"
if [[ "$target" == all ]]; then
  targets=("${known[@]}")
else
  if ! printf '%s\n' "${known[@]}" | grep -qx -- "$target"; then
    echo "unknown target '$target'; known: ${known[*]}" >&2
    exit 2
  fi
  targets=("$target")
fi
cmake --build "$build" --parallel 8 --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LC_ALL=C.UTF-8 TZ=UTC

run_one() {
  local name="$1"
  mkdir -p "$build/corpus/$name" "$build/findings/$name" "$build/logs"
  # -max_total_time bounds the run; -timeout flags a single input that takes over 10 s.
  local status=0
  "$build/fuzz/fuzz_$name" "$build/corpus/$name" "fuzz/corpus/$name" \
    -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/findings/$name/" -print_final_stats=1 \
    >"$build/logs/$name.log" 2>&1 || status=$?
  local execs
  execs=$(grep -m1 '^stat::number_of_executed_units' "$build/logs/$name.log" | awk '{print $2}')
  local found
  found=$(find "$build/findings/$name" -type f | wc -l)
  printf '%-20s status %-3s executions %-12s findings %s\n' "$name" "$status" "${execs:-?}" "$found"
  return 0
}

pids=()
for name in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= parallel )); do wait -n || true; done
  run_one "$name" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
echo "Logs: $build/logs, findings: $build/findings"
