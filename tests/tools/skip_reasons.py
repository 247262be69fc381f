#!/usr/bin/env python3
"""Why the tests of a ctest run were skipped, from the output ctest kept of each.

CTest marks a skipped test "***Skipped" and lists it as not run, but says nothing of the
reason its output gives. Run after the tests (CTEST_CUSTOM_POST_TEST, set in the build
folder's CTestCustom.cmake), this reads the log ctest keeps of their output and prints
each reason once, with the tests it skipped:

    Skipped, and why:
      the real systemd-logind needs / to be a mount point …: 17 tests (RealLogindTest.A, …)

It knows GoogleTest's GTEST_SKIP ("FILE:LINE: Skipped", the message, "[  SKIPPED ] NAME"),
QTest's and Qt Quick Test's skip() ("SKIP   : CASE() reason") and the scripts' own
"SKIP: reason" line. Prints nothing when nothing was skipped.

Usage: skip_reasons.py LOG_OR_FOLDER
A folder is ctest's Testing/Temporary: while ctest runs (as when it runs this), the log of
the run is LastTest.log.tmp there, renamed LastTest.log only once ctest ends.
"""
import os
import re
import sys

TEST_START = re.compile(r"^\d+/\d+ Test: (.+)$")
GTEST_SKIPPED_AT = re.compile(r"^.+:\d+: Skipped$")
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(")
QTEST_SKIP = re.compile(r"^SKIP   : (\S+?)\(\) (.*)$")
SCRIPT_SKIP = re.compile(r"^SKIP: (.+)$")
END_OF_OUTPUT = "<end of output>"
SHOWN_NAMES = 3


def reasons(lines):
    """(reason, test name) for each skip found, in the order of the log."""
    found = []
    test = None
    in_output = False
    message = None  # the lines of a GTEST_SKIP message being read
    for line in lines:
        line = line.rstrip("\n")
        start = TEST_START.match(line)
        if start:
            test, in_output, message = start.group(1), False, None
            continue
        if test is None:
            continue
        if line == "Output:":
            in_output = True
            continue
        if line == END_OF_OUTPUT:
            in_output, message = False, None
            continue
        if not in_output:
            continue
        if GTEST_SKIPPED_AT.match(line):
            message = []
            continue
        skipped = GTEST_SKIPPED.match(line)
        if skipped and message is not None:
            found.append((" ".join(part.strip() for part in message if part and part.strip()) or "no reason given",
                          skipped.group(1)))
            message = None
            continue
        if message is not None:
            # What SCOPED_TRACE adds after the message is where, not why.
            if line == "Google Test trace:":
                message.append(None)
            elif not message or message[-1] is not None:
                message.append(line)
            continue
        quick = QTEST_SKIP.match(line)
        if quick:
            found.append((quick.group(2).strip() or "no reason given", f"{test} ({quick.group(1)})"))
            continue
        script = SCRIPT_SKIP.match(line)
        if script:
            found.append((script.group(1).strip(), test))
    return found


def report(found):
    by_reason = {}
    for reason, test in found:
        names = by_reason.setdefault(reason, [])
        if test not in names:
            names.append(test)
    lines = ["Skipped, and why:"] if by_reason else []
    for reason, names in by_reason.items():
        shown = ", ".join(names[:SHOWN_NAMES])
        if len(names) > SHOWN_NAMES:
            shown += f" and {len(names) - SHOWN_NAMES} more"
        count = "1 test" if len(names) == 1 else f"{len(names)} tests"
        lines.append(f"  {reason}: {count} ({shown})")
    return lines


def main():
    path = sys.argv[1]
    if os.path.isdir(path):
        running = os.path.join(path, "LastTest.log.tmp")
        path = running if os.path.exists(running) else os.path.join(path, "LastTest.log")
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            lines = report(reasons(log))
    except OSError:
        return 0  # no run to speak of
    if lines:
        print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
