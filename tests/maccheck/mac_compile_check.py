#!/usr/bin/env python3
"""The Mac compile check: every C++ file a Mac build compiles, compiled as a Mac would.

  mac_compile_check.py --source SRC --build DIR --clang CLANG++ [--cmake CMAKE]
  mac_compile_check.py ... [--reuse] --files FILE...   just these files (the check's own controls),
                                                     on the Mac build already configured
  mac_compile_check.py ... --links-only [--project-include FILE]
                                                     just the link lines, of a Mac build
                                                     configured with FILE read after project()
  mac_compile_check.py --source SRC --clang CLANG++ --objcxx RSP --files FILE.mm...
                                                     Objective-C++ files, with the flags in RSP

Configures the Mac build of SRC into DIR (LULLWICK_PLATFORM=mac), takes its
compile_commands.json, and compiles each of our files on it with clang and libc++
(-fsyntax-only) as macOS's headers would take it: glibc without its GNU extensions,
__linux__ undefined, Linux-only headers made errors, Linux-only calls poisoned and
Linux-only flags undefined, the calls macOS has in another form declared in macOS's form
(prelude/MacCheckPrelude.h). A file, or a header of ours that it reads, also fails when
it names /proc/, includes a header of glibc's or Linux's own, tests for a system or a C
library (the platform is LULLWICK_PLATFORM's choice, and what such a test hides is
compiled by no check here), or includes the Linux platform's code. The link lines of the
Mac build's programs fail on what only GNU ld or Linux has; the install fails when it
puts anything but the bundle (component app) or the command-line tool and its manual
(component cli) anywhere.
Prints one block per failing file; exit status 0 when every file passes, 1 otherwise,
2 when the check itself could not run.
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PRELUDE = os.path.join(HERE, "prelude", "MacCheckPrelude.h")
LINUX_ONLY = os.path.join(HERE, "linux-only")

# What a file of the Mac build must not say, whatever the compiler makes of it. The
# tests for a system: code under one is compiled by no check here, and the platform is
# chosen by the build (LULLWICK_PLATFORM), so none belongs in a shared file.
TEXT_RULES = [
    (re.compile(r"/proc/"), "reads /proc/, which macOS does not have"),
    (re.compile(r"\b(__linux__|__linux|__gnu_linux__|Q_OS_LINUX|__unix__|__unix)\b"), "tests for Linux"),
    (re.compile(r"\b(__APPLE__|__MACH__|Q_OS_(MACOS|MAC|OSX|DARWIN|IOS)|TARGET_OS_\w+)\b"),
     "tests for macOS, whose code no check here compiles"),
    (re.compile(r"\b(__GLIBC__|__GLIBC_MINOR__|__GNU_LIBRARY__|__USE_GNU|_GNU_SOURCE|__GLIBCXX__|_LIBCPP_VERSION)\b"),
     "tests for the C or C++ library, which is macOS's own on a Mac"),
]
# Headers that glibc itself includes, so that no stand-in of linux-only/ can replace them.
GLIBC_HEADER = re.compile(
    r"^\s*#\s*(?:include|include_next|import)\s*<((?:features|endian|byteswap)\.h|(?:linux|bits|gnu|asm|asm-generic)/[^>]*)>")

# Comments, and the literals that may hold what looks like one (kept as they are).
COMMENT_OR_LITERAL = re.compile(
    r'R"([^()\\\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)


def without_comments(text):
    """The text with its comments blanked, line for line."""
    def blank(match):
        found = match.group(0)
        return re.sub(r"[^\n]", " ", found) if found.startswith("/") else found
    return COMMENT_OR_LITERAL.sub(blank, text)


def text_problems(text):
    problems = []
    for number, line in enumerate(without_comments(text).splitlines(), 1):
        for pattern, why in TEXT_RULES:
            if pattern.search(line):
                problems.append(f"line {number} {why}: {line.strip()}")
        header = GLIBC_HEADER.search(line)
        if header:
            problems.append(f"line {number} includes <{header.group(1)}>, glibc's or Linux's own, "
                            "which macOS does not have")
    return problems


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
            "-I", LINUX_ONLY, "-include", PRELUDE,
            *flags, "-iquote", moc_dir, "-MD", "-MF", dep_file, source]


def objcxx_command(clang, response_file, source, dep_file):
    """An Objective-C++ file as the macOS build compiles it (-fobjc-arc), with the flags of
    the Objective-C++ check (GNUstep's headers in place of the SDK's)."""
    return [clang, f"@{response_file}", "-stdlib=libc++", "-fobjc-arc",
            "-I", LINUX_ONLY, "-include", PRELUDE, "-MD", "-MF", dep_file, source]


def headers_read(dep_file):
    """Every file a compile read, from its dependency file."""
    try:
        with open(dep_file, encoding="utf-8", errors="replace") as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return []
    return [os.path.abspath(h) for h in (text.split(":", 1)[1].split() if ":" in text else [])]


def inside(path, folder):
    return path.startswith(folder.rstrip(os.sep) + os.sep)


def check_file(command_of, source_dir, source, work):
    """The problems of one file, and the headers of ours that it read."""
    problems = []
    try:
        with open(source, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError as e:
        return [f"unreadable: {e}"], []
    problems += text_problems(text)
    stem = re.sub(r"[^A-Za-z0-9]", "_", source)
    dep_file = os.path.join(work, stem + ".d")
    # What moc would write for a file that includes it: the meta-object code, the same
    # on every system, so an empty stand-in does.
    moc_dir = os.path.join(work, stem + ".moc")
    os.makedirs(moc_dir, exist_ok=True)
    for name in MOC_INCLUDE.findall(text):
        open(os.path.join(moc_dir, name), "w").close()
    run = subprocess.run(command_of(source, dep_file, moc_dir), capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(run.stderr.strip() or f"the compiler exited with {run.returncode}")
    linux_dirs = [os.path.join(source_dir, "src", "linux"), os.path.join(source_dir, "tests", "linux")]
    ours = []
    for header in sorted(set(headers_read(dep_file)) - {os.path.abspath(source)}):
        if any(inside(header, d) for d in linux_dirs):
            problems.append(f"includes the Linux platform's {os.path.relpath(header, source_dir)}")
        elif inside(header, source_dir) and not any(inside(header, d) for d in (LINUX_ONLY, os.path.dirname(PRELUDE))):
            ours.append(header)
    return problems, ours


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


# What a Mac's linker (ld64) and libraries make of a link line. GNU ld's options: every
# long one (--as-needed, --no-undefined, --gc-sections…), -z, and these.
GNU_LD_OPTIONS = re.compile(r"^(--[\w-]+|-z|-soname|-rpath-link|-B(static|dynamic|symbolic\w*)|-E|-export-dynamic)(=|$)")
LINUX_LIBRARIES = {
    "rt": "librt, which macOS does not have (its calls are in libSystem)",
    "systemd": "libsystemd, which macOS does not have",
    "udev": "libudev, which macOS does not have",
    "dbus-1": "libdbus, which a Mac does not have",
    "Qt6DBus": "Qt6::DBus: the Mac build speaks no D-Bus, and finds that module on Linux only",
    "X11": "libX11, which a Mac does not have",
    "xcb": "libxcb, which a Mac does not have",
    "wayland-client": "libwayland-client, which a Mac does not have",
}
LIBRARY = re.compile(r"^(?:-l(?P<flag>.+)|(?:.*/)?lib(?P<file>[^/]+?)\.(?:so|a)(?:\.[\d.]+)?)$")


def link_word_problems(word, next_word):
    """What is wrong with one word of a link line (and its argument, for -Xlinker)."""
    if word.startswith("-Wl,") or word == "-Xlinker":
        options = word[4:].split(",") if word.startswith("-Wl,") else [next_word or ""]
        shown = word if word.startswith("-Wl,") else f"-Xlinker {next_word}"
        if any(GNU_LD_OPTIONS.match(o) for o in options):
            return [f"{shown} is an option of GNU ld, which Apple's linker rejects"]
        return []
    library = LIBRARY.match(word)
    if library:
        name = library.group("flag") or library.group("file")
        if name in LINUX_LIBRARIES:
            return [f"{word} links {LINUX_LIBRARIES[name]}"]
    return []


def link_problems(build, source):
    """What the link lines of the Mac build's programs and libraries hold that a Mac's
    linker rejects or a Mac lacks, from CMake's file API (the query is written before
    configuring). None when the configuration wrote no answer."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        return None
    with open(indexes[-1], encoding="utf-8") as f:
        codemodel_file = json.load(f)["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, codemodel_file), encoding="utf-8") as f:
        codemodel = json.load(f)
    found = {}  # problem -> (the targets, where their link lines take it from)
    linked = 0
    for configuration in codemodel["configurations"]:
        for entry in configuration["targets"]:
            with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
                target = json.load(f)
            if "link" not in target:
                continue
            linked += 1
            graph = target.get("backtraceGraph", {"nodes": [], "files": []})
            for fragment in target["link"]["commandFragments"]:
                words = shlex.split(fragment["fragment"])
                for i, word in enumerate(words):
                    for problem in link_word_problems(word, words[i + 1] if i + 1 < len(words) else None):
                        targets, origins = found.setdefault(problem, (set(), set()))
                        targets.add(target["name"])
                        if "backtrace" in fragment:
                            origins.add(origin_of(graph, fragment["backtrace"], source))
    if linked == 0:
        return ["lists no program or library to link"]
    return [f"{problem}: {few(targets, 'targets')}" + (f", from {few(origins, 'places')}" if origins else "")
            for problem, (targets, origins) in sorted(found.items())]


def origin_of(graph, backtrace, source):
    """The CMake file and line that a part of a link line comes from."""
    node = graph["nodes"][backtrace]
    path = graph["files"][node["file"]]
    if os.path.isabs(path) and inside(path, source):
        path = os.path.relpath(path, source)
    return f"{path}:{node['line']}" if "line" in node else path


def few(names, what):
    names = sorted(names)
    return ", ".join(names[:3]) + (f" and {len(names) - 3} more {what}" if len(names) > 3 else "")


def configure(args):
    listing = os.path.join(args.build, "compile_commands.json")
    if args.reuse and os.path.exists(listing):
        with open(listing, encoding="utf-8") as f:
            return json.load(f)
    # Ask for the file API's code model, which holds each target's link line.
    query = os.path.join(args.build, ".cmake", "api", "v1", "query")
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    command = [args.cmake, "-S", args.source, "-B", args.build, "-DLULLWICK_PLATFORM=mac",
               "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DCMAKE_BUILD_TYPE=Release",
               f"-DCMAKE_PROJECT_INCLUDE={os.path.abspath(args.project_include)}" if args.project_include
               else "-UCMAKE_PROJECT_INCLUDE"]
    if args.generator:
        command += ["-G", args.generator]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        print("The Mac build does not configure:\n" + run.stdout[-4000:] + run.stderr[-4000:])
        return None
    with open(listing, encoding="utf-8") as f:
        return json.load(f)


def build_problems(args):
    """The blocks of what the Mac configuration gets wrong as a whole."""
    blocks = []
    links = link_problems(args.build, args.source)
    if links is None:
        links = ["CMake's file API left no code model (configure again without --reuse)"]
    if links:
        blocks.append("FAIL the Mac link lines\n  " + "\n  ".join(links))
    if args.links_only:
        return blocks
    chosen = system_tests(args.source)
    if chosen:
        blocks.append("FAIL the platform switch (LULLWICK_PLATFORM is the one place)\n  " + "\n  ".join(chosen))
    misplaced = install_problems(args.build)
    if misplaced:
        blocks.append("FAIL the Mac install\n  " + "\n  ".join(misplaced))
    return blocks


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build")
    parser.add_argument("--clang", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--list", action="store_true", help="print the files checked, one per line")
    parser.add_argument("--files", nargs="*")
    parser.add_argument("--reuse", action="store_true", help="take the Mac build already configured in --build")
    parser.add_argument("--links-only", action="store_true", help="check the link lines and nothing else")
    parser.add_argument("--project-include", help="a CMake file the Mac configuration reads after project()")
    parser.add_argument("--objcxx", metavar="RSP", help="check --files as Objective-C++ with the flags in RSP")
    args = parser.parse_args(argv)
    args.source = os.path.abspath(args.source)

    if args.objcxx:
        # Objective-C++ is left out of the Mac configuration made here; its flags come whole.
        if not args.files:
            parser.error("--objcxx needs --files")
        by_file = {os.path.abspath(f): None for f in args.files}

        def command_of(flags):
            return lambda source, dep_file, _: objcxx_command(args.clang, args.objcxx, source, dep_file)
        failed = check_all(args, by_file, command_of)
        return 1 if failed else 0

    if not args.build:
        parser.error("--build is needed")
    entries = configure(args)
    if entries is None:
        return 2
    failed = 0
    if args.files is None:
        for block in build_problems(args):
            print(block, flush=True)
            failed += 1
        if args.links_only:
            return 1 if failed else 0
    ours = [e for e in entries if inside(os.path.abspath(e["file"]), args.source)
            and not inside(os.path.abspath(e["file"]), os.path.abspath(args.build))]
    if not ours:
        print("The Mac build lists no files of ours")
        return 2
    if args.list:
        for path in sorted({os.path.relpath(e["file"], args.source) for e in ours}):
            print(path)
        return 0
    by_file = {}
    for e in ours:
        by_file.setdefault(os.path.abspath(e["file"]), flags_of(e))
    if args.files is not None:
        # The controls take the flags of the desktop seam's file, which every build
        # compiles and which sees Qt's Gui module.
        reference = by_file.get(os.path.join(args.source, "src", "desktop", "Pasteboard.cpp"))
        if reference is None:
            print("The Mac build does not compile src/desktop/Pasteboard.cpp")
            return 2
        by_file = {os.path.abspath(f): reference for f in args.files}

    def command_of(flags):
        return lambda source, dep_file, moc_dir: check_command(args.clang, flags, source, dep_file, moc_dir)
    failed += check_all(args, by_file, command_of)
    return 1 if failed else 0


def check_all(args, by_file, command_of):
    """Checks each file, then each header of ours they read; prints a block for each
    that fails, and the count. Returns the number that failed."""
    failed = 0
    headers = set()

    def report(path, problems):
        print(f"FAIL {os.path.relpath(path, args.source)}\n  "
              + "\n  ".join("\n  ".join(p.splitlines()) for p in problems), flush=True)

    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = {pool.submit(check_file, command_of(flags), args.source, f, work): f
                   for f, flags in sorted(by_file.items())}
        for future in concurrent.futures.as_completed(results):
            problems, read = future.result()
            headers.update(read)
            if problems:
                failed += 1
                report(results[future], problems)
    headers -= set(by_file)
    failed_headers = 0
    for header in sorted(headers):
        with open(header, encoding="utf-8", errors="replace") as f:
            problems = text_problems(f.read())
        if problems:
            failed_headers += 1
            report(header, problems)
    print(f"{len(by_file) - failed} of {len(by_file)} files compile as a Mac build compiles them"
          + (f", {len(headers) - failed_headers} of {len(headers)} headers of ours they read pass" if headers else ""))
    return failed + failed_headers
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
