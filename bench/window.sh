#!/usr/bin/env bash
# The window benchmark: each measure in its own process, then the issue's ratios.
# Usage: bench/window.sh [BUILD_DIR] [SIZES]   (defaults: build/default, "5 1000 10000")
# Every run has a time limit (BENCH_TIMEOUT seconds, default 300); a run over it prints
# "over the limit" instead of a figure.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
sizes="${2:-5 1000 10000}"
limit="${BENCH_TIMEOUT:-300}"
bench="$build/bench/bench_window"
[[ -x "$bench" ]] || { echo "build bench_window first ($bench not found)" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

run() { timeout "$limit" "$bench" "$@" 2>/dev/null || echo "$* over the limit"; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }

declare -A ms kib
for n in $sizes; do
  # Median of five starts (a start varies by tens of milliseconds); the peak memory of the median run.
  results=$(for _ in 1 2 3 4 5; do run start "$n"; done)
  echo "$results"
  line=$(grep painted_ms <<<"$results" | sort -t= -k3 -n | sed -n 3p)
  [[ -n "$line" ]] || line=$(grep painted_ms <<<"$results" | head -1)
  ms[$n]=$(field painted_ms "$line")
  kib[$n]=$(field peak_kib "$line")
done
base=$(awk '{print $1}' <<<"$sizes")
for n in $sizes; do
  [[ -n "${ms[$n]}" && -n "${ms[$base]}" ]] || continue
  awk -v n="$n" -v b="$base" -v t="${ms[$n]}" -v tb="${ms[$base]}" -v m="${kib[$n]}" -v mb="${kib[$base]}" \
    'BEGIN { printf "entries %6d  start %8.1f ms (%.2fx)  peak %8d KiB (%.2fx)\n", n, t, t / tb, m, m / mb }'
done
largest=$(awk '{print $NF}' <<<"$sizes")
run scroll "$largest"
# The Details tab is one text, laid out whole when first opened.
for n in $sizes; do run details "$n"; done
run refresh 100
