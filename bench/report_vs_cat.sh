#!/usr/bin/env bash
# `lullwick-report summary --input` on a big saved listing, against `cat` of the same file:
# both write to a file in a throw-away folder, each is run RUNS times (default 11) in turn,
# and the medians, their ratio and the report's peak memory against the file's size are
# printed.
# Usage: bench/report_vs_cat.sh [BUILD_DIR] [MEGABYTES]   (defaults: build/release, 11.8,
#        about 100,000 entries)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
megabytes="${2:-11.8}"
report="$build/src/cli/lullwick-report"
[[ -x "$report" ]] || { echo "build lullwick-report first ($report not found)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_listing.py "$work/listing.txt" "$megabytes"

python3 - "$report" "$work" "${RUNS:-11}" <<'PY'
import os, statistics, subprocess, sys, time

report, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
listing = os.path.join(work, "listing.txt")
size = os.path.getsize(listing)
entries = sum(1 for line in open(listing, "rb") if line.startswith(b"   pid "))

def run(argv, output):
    # Wall time from start to exit, and the child's own peak resident size.
    with open(output, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=out)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss * 1024

cat, rep, peaks = [], [], []
for _ in range(runs):
    cat.append(run(["cat", listing], os.path.join(work, "cat.txt"))[0])
    elapsed, peak = run([report, "summary", "--input", listing], os.path.join(work, "summary.txt"))
    rep.append(elapsed)
    peaks.append(peak)

c, r = statistics.median(cat), statistics.median(rep)
peak = statistics.median(peaks)
print(f"listing: {entries} entries, {size} bytes; summary {os.path.getsize(os.path.join(work, 'summary.txt'))} bytes")
print(f"cat     {c * 1000:7.1f} ms (median of {runs})")
print(f"summary {r * 1000:7.1f} ms (median of {runs})  {r / c:.2f}x cat")
print(f"summary peak {peak / 1024:.0f} KiB  {peak / size:.2f}x the file")
PY
