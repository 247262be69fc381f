#!/usr/bin/env python3
"""The Mac compile check: every C++ file a Mac build compiles, compiled as a Mac would.

  mac_compile_check.py --source SRC --build DIR --clang CLANG++ [--cmake CMAKE]
  mac_compile_check.py ... [--reuse] --files FILE...   just these files (the check's own controls),
                                                     on the Mac build already configured

Configures the Mac build of SRC into DIR (LULLWICK_PLATFORM=mac), takes its
compile_commands.json, and compiles each of our files on it with clang and libc++
(-fsyntax-only), with __linux__ undefined, Linux-only headers made errors, Linux-only
calls poisoned and Linux-only flags undefined (prelude/MacCheckPrelude.h). A file also
fails when it names /proc/ or Linux's macros, or includes the Linux platform's code;
and the install fails when it puts anything but the bundle (component app) or the
command-line tool and its manual (component cli) anywhere.
Prints one block per failing file; exit status 0 when every file passes, 1 otherwise,
2 when the check itself could not run.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# What a file of the Mac build must not say, whatever the compiler makes of it.
TEXT_RULES = [
    (re.compile(r"/proc/"), "reads /proc/, which macOS does not have"),
    (re.compile(r"\b(__linux__|__gnu_linux__|Q_OS_LINUX)\b"), "tests for Linux"),
]


def flags_of(entry):
    """The include folders, definitions and standard of one compile command."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    i = 1
    while i < len(words):
        w = words[i]
        if w in ("-I", "-isystem", "-iquote", "-D", "-U", "-include"):
            kept += [w, words[i + 1]]
            i += 2
            continue
        if w.startswith(("-I", "-isystem", "-iquote", "-D", "-U")):
            kept.append(w)
        i += 1
    return kept


MOC_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+\.moc)"', re.M)


def check_command(clang, flags, source, dep_file, moc_dir):
    return [clang, "-std=c++20", "-stdlib=libc++", "-fsyntax-only", "-Werror=implicit-function-declaration",
            "-Wno-everything",
            "-I", os.path.join(HERE, "linux-only"),
            "-include", os.path.join(HERE, "prelude", "MacCheckPrelude.h"),
            *flags, "-iquote", moc_dir, "-MD", "-MF", dep_file, source]


def linux_code_in(dep_file, source_dir):
    """The headers of the Linux platform that a compile read."""
    try:
        with open(dep_file, encoding="utf-8", errors="replace") as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return []
    linux_dirs = [os.path.join(source_dir, "src", "linux") + os.sep,
                  os.path.join(source_dir, "tests", "linux") + os.sep]
    headers = text.split(":", 1)[1].split() if ":" in text else []
    return sorted({h for h in headers if any(os.path.abspath(h).startswith(d) for d in linux_dirs)})


def check_file(clang, source_dir, source, flags, work):
    problems = []
    try:
        with open(source, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError as e:
        return [f"unreadable: {e}"]
    for pattern, why in TEXT_RULES:
        for number, line in enumerate(text.splitlines(), 1):
            if pattern.search(line):
                problems.append(f"line {number} {why}: {line.strip()}")
    stem = re.sub(r"[^A-Za-z0-9]", "_", source)
    dep_file = os.path.join(work, stem + ".d")
    # What moc would write for a file that includes it: the meta-object code, the same
    # on every system, so an empty stand-in does.
    moc_dir = os.path.join(work, stem + ".moc")
    os.makedirs(moc_dir, exist_ok=True)
    for name in MOC_INCLUDE.findall(text):
        open(os.path.join(moc_dir, name), "w").close()
    run = subprocess.run(check_command(clang, flags, source, dep_file, moc_dir), capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(run.stderr.strip() or f"{clang} exited with {run.returncode}")
    for header in linux_code_in(dep_file, source_dir):
        problems.append(f"includes the Linux platform's {os.path.relpath(header, source_dir)}")
    return problems


# Where a Mac install puts things, by component: the app bundle alone at the top of its
# prefix (~/Applications), the command-line tool and its manual on a Unix prefix.
INSTALL_PLACES = {
    "app": {"${CMAKE_INSTALL_PREFIX}"},
    "cli": {"${CMAKE_INSTALL_PREFIX}/bin", "${CMAKE_INSTALL_PREFIX}/share/man/man1"},
}
INSTALL_RULE = re.compile(
    r'if\(CMAKE_INSTALL_COMPONENT STREQUAL "([^"]*)"[^\n]*\n(?:(?!endif\(\)).*\n)*?\s*file\(INSTALL DESTINATION "([^"]*)"')


def install_problems(build):
    """What the Mac build's install rules put where a Mac install should not."""
    problems = []
    for folder, _, files in os.walk(build):
        if "cmake_install.cmake" not in files or "_deps" in folder:
            continue
        with open(os.path.join(folder, "cmake_install.cmake"), encoding="utf-8") as f:
            for component, destination in INSTALL_RULE.findall(f.read()):
                destination = destination.removesuffix("/.")
                if destination not in INSTALL_PLACES.get(component, set()):
                    problems.append(f'component "{component}" installs into {destination}')
    return sorted(set(problems))


# The platform is chosen once, by LULLWICK_PLATFORM in the top-level CMakeLists.txt.
SYSTEM_TEST = re.compile(r"\b(?:else)?if\s*\((?:[^()]|\([^()]*\))*\b(APPLE|UNIX|LINUX|WIN32|CMAKE_SYSTEM_NAME|CMAKE_HOST_\w+)\b")


def system_tests(source):
    """Places other than the top-level CMakeLists.txt that choose by the system."""
    found = []
    top = os.path.join(source, "CMakeLists.txt")
    for folder, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            path = os.path.join(folder, name)
            if path == top or not (name == "CMakeLists.txt" or name.endswith(".cmake")):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if SYSTEM_TEST.search(line.split("#", 1)[0]):
                        found.append(f"{os.path.relpath(path, source)}:{number} chooses by the system: {line.strip()}")
    return found


def configure(args):
    listing = os.path.join(args.build, "compile_commands.json")
    if args.reuse and os.path.exists(listing):
        with open(listing, encoding="utf-8") as f:
            return json.load(f)
    command = [args.cmake, "-S", args.source, "-B", args.build, "-DLULLWICK_PLATFORM=mac",
               "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DCMAKE_BUILD_TYPE=Release"]
    if args.generator:
        command += ["-G", args.generator]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        print("The Mac build does not configure:\n" + run.stdout[-4000:] + run.stderr[-4000:])
        return None
    with open(os.path.join(args.build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    return entries


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--clang", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--list", action="store_true", help="print the files checked, one per line")
    parser.add_argument("--files", nargs="*")
    parser.add_argument("--reuse", action="store_true", help="take the Mac build already configured in --build")
    args = parser.parse_args(argv)
    args.source = os.path.abspath(args.source)

    entries = configure(args)
    if entries is None:
        return 2
    ours = [e for e in entries if os.path.abspath(e["file"]).startswith(args.source + os.sep)
            and not os.path.abspath(e["file"]).startswith(os.path.abspath(args.build) + os.sep)]
    if not ours:
        print("The Mac build lists no files of ours")
        return 2
    if args.files is None:
        chosen = system_tests(args.source)
        if chosen:
            print("FAIL the platform switch (LULLWICK_PLATFORM is the one place)\n  " + "\n  ".join(chosen))
            return 1
        misplaced = install_problems(args.build)
        if misplaced:
            print("FAIL the Mac install\n  " + "\n  ".join(misplaced))
            return 1
    if args.list:
        for path in sorted({os.path.relpath(e["file"], args.source) for e in ours}):
            print(path)
        return 0
    by_file = {}
    for e in ours:
        by_file.setdefault(os.path.abspath(e["file"]), flags_of(e))
    if args.files is not None:
        # The controls take the flags of the runner's file, which every build compiles.
        reference = by_file.get(os.path.join(args.source, "src", "base", "ProcessRunner.cpp"))
        if reference is None:
            print("The Mac build does not compile src/base/ProcessRunner.cpp")
            return 2
        by_file = {os.path.abspath(f): reference for f in args.files}

    failed = 0
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = {pool.submit(check_file, args.clang, args.source, f, flags, work): f
                   for f, flags in sorted(by_file.items())}
        for future in concurrent.futures.as_completed(results):
            problems = future.result()
            if problems:
                failed += 1
                name = os.path.relpath(results[future], args.source)
                print(f"FAIL {name}\n  " + "\n  ".join("\n  ".join(p.splitlines()) for p in problems), flush=True)
    print(f"{len(by_file) - failed} of {len(by_file)} files compile as a Mac build compiles them")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
