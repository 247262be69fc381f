#!/usr/bin/env bash
# `lullwick-report summary --input` on a big saved listing, against `cat` of the same file,
# each run RUNS times (default 11) in turn into three sinks: a pipe the benchmark reads (as
# `| less` or an SSH session would), a file in a throw-away folder (where cat copies inside
# the kernel, with copy_file_range), and the pipe again with the program and the reader
# each held to a CPU of its own. How the scheduler places cat and its reader changes cat's
# time into a pipe about threefold; pinning takes that choice away. Prints the medians,
# their ratios and the report's peak memory against the file's size.
# Usage: bench/report_vs_cat.sh [BUILD_DIR] [MEGABYTES]   (defaults: build/release, 11.8,
#        about 100,000 entries)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
megabytes="${2:-11.8}"
source bench/big_listing.sh "$build" "$megabytes"

python3 - "$report" "$work" "${RUNS:-11}" <<'PY'
import os, statistics, subprocess, sys, time

report, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
listing = os.path.join(work, "listing.txt")
size = os.path.getsize(listing)
entries = sum(1 for line in open(listing, "rb") if line.startswith(b"   pid "))

# For the pinned pipe: the program on one CPU, the benchmark reading it on another, so
# the scheduler cannot change how the two share the machine from run to run.
cpus = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []

def run(argv, output, pinned=False):
    # Wall time from start to exit, and the child's own peak resident size. `output` is
    # a file name, or None for a pipe read to its end.
    # The file is emptied before the clock starts: freeing the last run's pages is not
    # the program's work.
    if output is None:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=subprocess.PIPE,
                                 preexec_fn=(lambda: os.sched_setaffinity(0, {cpus[0]})) if pinned else None)
        while child.stdout.read(1 << 20):
            pass
        child.stdout.close()
    else:
        with open(output, "wb") as out:
            start = time.perf_counter()
            child = subprocess.Popen(argv, stdout=out)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss * 1024

summary_file = os.path.join(work, "summary.txt")
sinks = ["pipe", "file"] + (["pinned pipe"] if len(cpus) >= 2 else [])
times = {(who, sink): [] for who in ("cat", "summary") for sink in sinks}
peaks = []
everywhere = set(cpus)
for _ in range(runs):
    for sink in sinks:
        pinned = sink == "pinned pipe"
        if pinned:
            os.sched_setaffinity(0, {cpus[1]})
        out = os.path.join(work, "cat.txt") if sink == "file" else None
        times[("cat", sink)].append(run(["cat", listing], out, pinned)[0])
        out = summary_file if sink == "file" else None
        elapsed, peak = run([report, "summary", "--input", listing], out, pinned)
        times[("summary", sink)].append(elapsed)
        peaks.append(peak)
        if pinned:
            os.sched_setaffinity(0, everywhere)

print(f"listing: {entries} entries, {size} bytes; summary {os.path.getsize(summary_file)} bytes")
for sink in sinks:
    c = statistics.median(times[("cat", sink)])
    r = statistics.median(times[("summary", sink)])
    print(f"into a {sink:11}: cat {c * 1000:6.1f} ms, summary {r * 1000:6.1f} ms (medians of {runs})  {r / c:5.2f}x cat")
peak = statistics.median(peaks)
print(f"summary peak {peak / 1024:.0f} KiB  {peak / size:.2f}x the file")
PY
