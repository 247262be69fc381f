#!/usr/bin/env bash
# `lullwick-report history` on a week of a busy laptop's journal against `journalctl`
# with the same matches and `-o json`: both read the same folder of journal files over
# the same span and write to a file, on one CPU, in pairs (RUNS pairs, default 7, each
# pair in turn order). Prints each side's median and their ratio.
#
# The journal is made once (in WORK, default build/bench-history): ENTRIES entries
# (default 600,000) over seven days, written by the real systemd-journal-remote from the
# export format: desktop and network chatter, 1 % kernel lines, and each night a lid
# closed, a sleep and a wake, with a refusal, a failed suspend and a restart in the week.
# Usage: bench/history_vs_journalctl.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
report="$build/src/cli/lullwick-report"
[ -x "$report" ] || { echo "build $report first (cmake --build $build --target lullwick-report)" >&2; exit 2; }
remote=/lib/systemd/systemd-journal-remote
[ -x "$remote" ] || { echo "needs systemd-journal-remote (Debian package: systemd-journal-remote)" >&2; exit 2; }
work="${WORK:-build/bench-history}"
entries="${ENTRIES:-600000}"
mkdir -p "$work"

if [ ! -s "$work/journal/laptop.journal" ] || [ "$(cat "$work/entries" 2>/dev/null)" != "$entries" ]; then
  rm -rf "$work/journal"; mkdir -p "$work/journal"
  python3 - "$entries" <<'PY' | "$remote" --output="$work/journal/laptop.journal" --split-mode=none - 2>/dev/null
import random, sys
entries = int(sys.argv[1])
random.seed(7)
start = 1797465600_000000 - 7 * 86400_000000  # a week up to 2026-12-17 00:00 UTC
step = 7 * 86400_000000 // entries
boot = "0f1e2d3c4b5a69788796a5b4c3d2e1f0"
out = sys.stdout
seq = 0
def entry(us, fields):
    global seq
    seq += 1
    out.write(f"__CURSOR=s=6a1f0c0e2b3d4c5e8f9a0b1c2d3e4f50;i={seq:x}\n__REALTIME_TIMESTAMP={us}\n"
              f"__MONOTONIC_TIMESTAMP={seq * 1000}\n_BOOT_ID={boot}\n_MACHINE_ID=5e0c7d61b2a94f3c8d1e2f3a4b5c6d7e\n_HOSTNAME=laptop\n")
    for k, v in fields:
        out.write(f"{k}={v}\n")
    out.write("\n")
CHATTER = [
    [("SYSLOG_IDENTIFIER", "gnome-shell"), ("_COMM", "gnome-shell"), ("_PID", "1873"), ("PRIORITY", "4"),
     ("MESSAGE", "JS ERROR: TypeError: this._notification is null")],
    [("SYSLOG_IDENTIFIER", "NetworkManager"), ("_COMM", "NetworkManager"), ("_PID", "588"), ("PRIORITY", "6"),
     ("MESSAGE", "<info>  [1797445211.0081] device (wlp0s20f3): supplicant interface state: completed -> scanning")],
    [("SYSLOG_IDENTIFIER", "firefox-esr"), ("_COMM", "firefox-esr"), ("_PID", "4410"), ("PRIORITY", "6"),
     ("MESSAGE", "[Parent 4410, Main Thread] WARNING: Failed to create proxy: 'glib warning', file nsAppRunner.cpp")],
    [("SYSLOG_IDENTIFIER", "pipewire"), ("_COMM", "pipewire"), ("_PID", "1701"), ("PRIORITY", "4"),
     ("MESSAGE", "spa.alsa: front:0: snd_pcm_avail after recover: Broken pipe")],
    [("SYSLOG_IDENTIFIER", "systemd"), ("_COMM", "systemd"), ("_PID", "1544"), ("PRIORITY", "6"), ("_UID", "1000"),
     ("MESSAGE", "Started tracker-miner-fs-3.service - Tracker file system data miner.")],
]
def logind(mid, msg, extra=()):
    f = [("SYSLOG_IDENTIFIER", "systemd-logind"), ("_COMM", "systemd-logind"), ("_PID", "603"), ("PRIORITY", "6")]
    if mid: f.append(("MESSAGE_ID", mid))
    return f + list(extra) + [("MESSAGE", msg)]
def sleeper(mid, msg, prio="6", extra=()):
    return [("SYSLOG_IDENTIFIER", "systemd-sleep"), ("_COMM", "systemd-sleep"), ("_PID", "20417"), ("PRIORITY", prio),
            ("MESSAGE_ID", mid), ("SLEEP", "suspend")] + list(extra) + [("MESSAGE", msg)]
nights = {}
for day in range(7):
    base = start + day * 86400_000000
    close = base + (23 * 3600 + random.randint(0, 3000)) * 1_000_000
    wake = base + (31 * 3600 + random.randint(0, 3000)) * 1_000_000
    nights[close] = logind("b72ea4a2881545a0b50e200e55b9b070", "Lid closed.")
    if day == 2:
        nights[close + 3000] = logind(None, "Refusing suspend operation, sleep is inhibited by UID 1000/alice, PID 48213/systemd-inhibit.")
        continue
    nights[close + 900_000] = sleeper("6bbd95ee977941e497c48be27c254128", "Entering sleep state 'suspend'...")
    if day == 4:
        nights[close + 1_400_000] = [("_TRANSPORT", "kernel"), ("SYSLOG_IDENTIFIER", "kernel"), ("PRIORITY", "3"),
                                     ("MESSAGE", "xhci_hcd 0000:00:14.0: PM: failed to suspend async: error -16")]
        nights[close + 1_500_000] = sleeper("8811e6df2a8e40f58a94cea26f8ebf14", "Failed to put system to sleep. System resumed again: Device or resource busy", "3", (("ERRNO", "16"),))
        continue
    for k in range(random.randint(0, 3)):
        brief = close + (k + 1) * 3600_000000
        nights[brief] = sleeper("8811e6df2a8e40f58a94cea26f8ebf14", "System returned from sleep state.")
        nights[brief + 30_000000] = sleeper("6bbd95ee977941e497c48be27c254128", "Entering sleep state 'suspend'...")
    nights[wake] = sleeper("8811e6df2a8e40f58a94cea26f8ebf14", "System returned from sleep state.")
    nights[wake + 600_000] = logind("b72ea4a2881545a0b50e200e55b9b06f", "Lid opened.")
marks = sorted(nights)
m = 0
for i in range(entries):
    us = start + i * step
    while m < len(marks) and marks[m] <= us:
        entry(marks[m], nights[marks[m]])
        m += 1
    if random.random() < 0.01:
        entry(us, [("_TRANSPORT", "kernel"), ("SYSLOG_IDENTIFIER", "kernel"), ("PRIORITY", "6"),
                   ("MESSAGE", "usb 3-2: new high-speed USB device number %d using xhci_hcd" % (i % 120))])
    else:
        entry(us, [("_TRANSPORT", "journal")] + CHATTER[i % len(CHATTER)])
PY
  echo "$entries" > "$work/entries"
fi

python3 - "$report" "$work/journal" "${RUNS:-7}" <<'PY'
import os, statistics, subprocess, sys, time
report, journal, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
since, until = "2026-12-10 00:00:00", "2026-12-17 00:00:00"
# The matches lullwick-report asks sd-journal for (linux/JournalHistory.cpp).
ids = ["6bbd95ee977941e497c48be27c254128", "8811e6df2a8e40f58a94cea26f8ebf14", "98268866d1d54a499c4e98921d93bc40",
       "9e7066279dc8403da79ce4b1a69064b2", "b72ea4a2881545a0b50e200e55b9b06f", "b72ea4a2881545a0b50e200e55b9b070",
       "b72ea4a2881545a0b50e200e55b9b071", "b72ea4a2881545a0b50e200e55b9b072", "b72ea4a2881545a0b50e200e55b9b073",
       "de5b426a63be47a7b6ac3eaac82e2f6f", "9d1aaa27d60140bd96365438aad20286", "d9b373ed55a64feb8242e02dbe79a49c",
       "d33f025794404466aa70d1ee27499a7b", "7ccf38a79add468f9d167eb2c0732392", "2d3f6086f2fc4b8b95da2d6c7050103a",
       "227877daa9c8400fa5a9125a47dd4d26", "2a7354e8db5a42f28b3cd06de6d67a44", "73661e4ad13d4723988095b6c80335cf",
       "8b68c96c7a36416faf8a26bbce13af36", "8bdda43e04fa4e0094e42ec8912a7fe1"]
matches = ["MESSAGE_ID=" + i for i in ids] + ["+", "SYSLOG_IDENTIFIER=systemd-logind", "+", "_TRANSPORT=kernel"]
env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8")
ours = [report, "history", "--directory", journal, "--since", since, "--until", until, "--format", "json"]
theirs = ["journalctl", "--directory", journal, "--since", since, "--until", until, "-o", "json", "--no-pager"] + matches
cpu = min(os.sched_getaffinity(0))
def run(argv):
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        subprocess.run(["taskset", "-c", str(cpu)] + argv, stdout=sink, check=True, env=env)
    return time.perf_counter() - start
lines = subprocess.run(theirs, capture_output=True, env=env, check=True).stdout.count(b"\n")
a, b = [], []
for i in range(runs):
    pair = [(a, ours), (b, theirs)] if i % 2 == 0 else [(b, theirs), (a, ours)]
    for into, argv in pair:
        into.append(run(argv))
ma, mb = statistics.median(a), statistics.median(b)
print(f"journal: {sum(os.path.getsize(os.path.join(journal, f)) for f in os.listdir(journal)) / 1e6:.0f} MB, "
      f"{lines} entries matched by journalctl over the week")
print(f"lullwick-report history --format json  median {ma * 1000:.0f} ms  ({', '.join(f'{x * 1000:.0f}' for x in a)})")
print(f"journalctl -o json, same matches       median {mb * 1000:.0f} ms  ({', '.join(f'{x * 1000:.0f}' for x in b)})")
print(f"ratio (lullwick-report / journalctl): {ma / mb:.2f}")
PY
