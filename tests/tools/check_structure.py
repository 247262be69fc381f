#!/usr/bin/env python3
"""Checks that hold the build's shape.

  check_structure.py layers SRC [--allowlist FILE]
      Every #include "…" (and #import "…") of SRC names a file under SRC, written from
      SRC ("base/Text.h"), of a layer the including file's layer may use (LAYERS below);
      a Qt-free layer includes no Qt header. Edges listed in the allowlist are let
      through, each with its reason; an entry that no longer matches is an error too.

  check_structure.py tiers CTEST BUILD_DIR
      Every test CTest lists in BUILD_DIR carries a tier label, and a unit test is not
      also a window or real-services test (a unit run needs neither).

Both print one line per fault and exit 1 when there is any.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

# Each layer (a folder of src/, with its sub-folders unless they are layers of their own),
# what it may include besides itself, and whether it may use Qt. Dependencies point one
# way: base <- model <- the platforms' homes (mac, linux); reports and state above model;
# the desktop seam beside them on model; ui, the app and the command line on top.
# Shared layers never name a platform: the platform is picked when linking
# (DefaultSources.h, DesktopServices.h).
LAYERS = {
    "base": ([], False),
    "model": (["base"], False),
    "mac": (["base", "model"], False),
    "linux": (["base", "model"], False),
    "desktop": (["base", "model"], True),
    "mac/desktop": (["base", "model", "mac", "desktop"], True),
    "linux/desktop": (["base", "model", "linux", "desktop"], True),
    "reports": (["base", "model"], False),
    "state": (["base", "model", "reports"], True),
    "ui": (["base", "model", "reports", "state", "desktop"], True),
    "ui/app": (["base", "model", "reports", "state", "desktop", "ui"], True),
    # The screenshot renderer's and the screen tests' scripted scenarios: not part of the
    # app, and the pictures they make are of a saved macOS listing, read by the macOS code.
    "ui/preview": (["base", "model", "reports", "state", "desktop", "ui", "mac"], True),
    # lullwick-report stays Qt-free, so that it runs where no Qt is installed.
    "cli": (["base", "model", "reports"], False),
}

# Single headers a layer may use from a layer it otherwise may not, and why.
EXCEPTIONS = {
    ("linux", "mac/SavedListing.h"): "a Linux build opens saved macOS listings too",
    ("linux", "mac/PmsetLogHistory.h"): "a Linux build reads a Mac's saved power log too",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm", ".m")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*"([^"]+)"')
QT_INCLUDE = re.compile(r"^\s*#\s*(?:include|import)\s*<(Q[A-Za-z0-9]*(?:/|>)|qcoro)")
# What the build generates and a source may include by its bare name.
GENERATED = re.compile(r"^(moc_.*\.cpp|.*\.moc)$")


def layer_of(path):
    """The layer of a path relative to src/: its longest folder that is a layer."""
    folders = os.path.dirname(path).split("/")
    for n in range(len(folders), 0, -1):
        candidate = "/".join(folders[:n])
        if candidate in LAYERS:
            return candidate
    return None


def read_allowlist(path):
    """{(file, include): reason} from lines "src/FILE -> INCLUDE: reason"."""
    entries = {}
    if not path:
        return entries
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            match = re.match(r"^src/(\S+)\s*->\s*(\S+?):\s*(\S.*)$", line)
            if not match:
                sys.exit(f"{path}:{number}: not \"src/FILE -> INCLUDE: reason\": {line}")
            entries[(match.group(1), match.group(2))] = match.group(3)
    return entries


def check_layers(src, allowlist_path):
    allowed_edges = read_allowlist(allowlist_path)
    used_edges = set()
    faults = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            layer = layer_of(rel)
            if layer is None:
                faults.append(f"src/{rel}: src/{os.path.dirname(rel) or '.'} is no layer: "
                              "add it to LAYERS in tests/tools/check_structure.py")
                continue
            may, qt_allowed = LAYERS[layer]
            with open(full, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                where = f"src/{rel}:{number}"
                if not qt_allowed and QT_INCLUDE.match(line):
                    faults.append(f"{where}: {line.strip()}: {layer} is Qt-free")
                    continue
                match = QUOTED_INCLUDE.match(line)
                if not match:
                    continue
                include = match.group(1)
                if GENERATED.match(include):
                    continue
                target = layer_of(include)
                if ".." in include.split("/") or not os.path.isfile(os.path.join(src, include)) or target is None:
                    faults.append(f"{where}: #include \"{include}\" names no file of a layer under src/ "
                                  "(write includes from src/, as \"base/Text.h\")")
                    continue
                if target == layer or target in may or (layer, include) in EXCEPTIONS:
                    continue
                if (rel, include) in allowed_edges:
                    used_edges.add((rel, include))
                    continue
                faults.append(f"{where}: #include \"{include}\": forbidden edge {layer} -> {target} "
                              f"({layer} may include {', '.join(may) or 'only itself'})")
    for (rel, include), reason in sorted(allowed_edges.items()):
        if (rel, include) not in used_edges:
            faults.append(f"{allowlist_path}: src/{rel} -> {include} is allowed but no longer "
                          "needed (or now within the rules): remove the entry")
    return faults


TIERS = {"unit", "golden", "real-services", "window", "fuzz"}


def check_tiers(ctest, build):
    # Listed from a folder of its own that takes in the build's tests: CTest writes a log
    # even when it only lists, and this runs inside a test run whose log it would spoil.
    with tempfile.TemporaryDirectory() as scratch:
        with open(os.path.join(scratch, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
            f.write(f'subdirs("{os.path.abspath(build)}")\n')
        listing = subprocess.run([ctest, "--test-dir", scratch, "--show-only=json-v1"],
                                 check=True, capture_output=True, text=True).stdout
    faults = []
    tests = json.loads(listing)["tests"]
    for test in tests:
        labels = set()
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels = set(prop["value"])
        if not labels & TIERS:
            faults.append(f"{test['name']}: no tier label (one of {', '.join(sorted(TIERS))}); "
                          "labels: " + (", ".join(sorted(labels)) or "none"))
        elif "unit" in labels and labels & {"window", "real-services"}:
            faults.append(f"{test['name']}: unit and {', '.join(sorted(labels & {'window', 'real-services'}))} at once")
    if not tests:
        faults.append(f"{build}: CTest lists no tests")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    layers = commands.add_parser("layers")
    layers.add_argument("src")
    layers.add_argument("--allowlist")
    tiers = commands.add_parser("tiers")
    tiers.add_argument("ctest")
    tiers.add_argument("build")
    args = parser.parse_args()
    if args.command == "layers":
        faults = check_layers(os.path.abspath(args.src), args.allowlist)
    else:
        faults = check_tiers(args.ctest, args.build)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s)")
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
