#!/usr/bin/env bash
# `lullwick-report summary --input` on a saved listing of about 100,000 entries, against a
# bare one-pass reader of the same file (mawk printing pid, process, type and name per
# entry), both on one CPU and into a file, each run RUNS times (default 11) in turn.
# Prints the medians, their ratio and the report's peak memory against the file's size.
# Usage: bench/report_vs_mawk.sh [BUILD_DIR] [MEGABYTES]   (defaults: build/release, 11.8)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
megabytes="${2:-11.8}"
command -v mawk >/dev/null || { echo "needs mawk (Debian package: mawk)" >&2; exit 2; }
source bench/big_listing.sh "$build" "$megabytes"

python3 - "$report" "$work" "${RUNS:-11}" <<'PY'
import os, statistics, subprocess, sys, time

report, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
listing = os.path.join(work, "listing.txt")
size = os.path.getsize(listing)
entries = sum(1 for line in open(listing, "rb") if line.startswith(b"   pid "))

# One pass: an entry line gives its pid, process, type and name; the rest is skipped.
AWK = r'''
/^   pid / {
    line = substr($0, 8)
    lp = index(line, "("); rp = index(line, ")")
    pid = substr(line, 1, lp - 1); process = substr(line, lp + 1, rp - lp - 1)
    rest = substr(line, index(line, "]") + 2)
    split(rest, pieces, " ")
    name = ""
    at = index(rest, "named: \"")
    if (at > 0) { name = substr(rest, at + 8); name = substr(name, 1, index(name, "\"") - 1) }
    print pid "\t" process "\t" pieces[2] "\t" name
}
'''

cpu = min(os.sched_getaffinity(0))

def run(argv, output):
    # Wall time from start to exit and the child's peak resident size, on one CPU.
    with open(output, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=out, preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
        _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss * 1024

times = {"mawk": [], "summary": []}
peaks = []
for _ in range(runs):
    times["mawk"].append(run(["mawk", AWK, listing], os.path.join(work, "mawk.txt"))[0])
    elapsed, peak = run([report, "summary", "--input", listing], os.path.join(work, "summary.txt"))
    times["summary"].append(elapsed)
    peaks.append(peak)

m = statistics.median(times["mawk"])
r = statistics.median(times["summary"])
print(f"listing: {entries} entries, {size} bytes; on CPU {cpu}, into a file, medians of {runs}")
print(f"mawk one-pass reader {m * 1000:6.1f} ms")
print(f"summary --input      {r * 1000:6.1f} ms  {r / m:5.2f}x mawk")
peak = statistics.median(peaks)
print(f"summary peak {peak / 1024:.0f} KiB  {peak / size:.2f}x the file")
PY
