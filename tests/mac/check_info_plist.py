#!/usr/bin/env python3
"""check_info_plist.py PLIST KEY=VALUE...

Fails unless PLIST parses as an XML property list whose top level is a dictionary
holding every KEY with exactly VALUE (true/false for booleans), and every string in it
is free of unreplaced @NAME@ or ${NAME} placeholders.
"""
import plistlib
import re
import sys


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            plist = plistlib.load(f, fmt=plistlib.FMT_XML)
    except Exception as error:  # any parse failure is the finding
        print(f"{argv[1]}: not a valid property list: {error}")
        return 1
    if not isinstance(plist, dict):
        print(f"{argv[1]}: the top level is not a dictionary")
        return 1

    problems = []
    for key, value in plist.items():
        if isinstance(value, str) and re.search(r"@[A-Za-z_]+@|\$\{[A-Za-z_]+\}", value):
            problems.append(f"{key}: unreplaced placeholder in {value!r}")
    for pair in argv[2:]:
        key, _, expected = pair.partition("=")
        if key not in plist:
            problems.append(f"{key}: missing")
            continue
        actual = plist[key]
        if isinstance(actual, bool):
            actual = "true" if actual else "false"
        if actual != expected:
            problems.append(f"{key}: {actual!r}, expected {expected!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
