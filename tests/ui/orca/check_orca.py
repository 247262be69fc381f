#!/usr/bin/python3
"""The window as a blind user meets it: the real Orca, headless, with its speech logged,
keys pressed as a keyboard presses them, and what Orca says checked line by line.
Usage: check_orca.py WINDOW_PROGRAM   (lullwick-orca-window)
Exits 77 (skipped) when a tool is missing or another Orca of this user keeps running."""
import re
import sys
import time

from orca_desktop import SKIP, Failure, OrcaDesktop, missing_tools, other_orcas


def said_once(desktop, pattern, timeout=10):
    """Waits for `pattern`, then makes sure Orca said it only once."""
    desktop.wait_for_speech(pattern, timeout)
    desktop.quiet()
    hits = [line for line in desktop.said() if re.search(pattern, line)]
    if len(hits) != 1:
        raise Failure("Orca said %r %d times: %r" % (pattern, len(hits), desktop.said()))


def launch(desktop, program):
    desktop.mark()
    desktop.launch([program])
    desktop.wait_for_speech(r"^Lullwick frame")
    desktop.quiet()


def case_quits_cleanly(desktop, program):
    """Ctrl+Q under Orca ends the window with status 0."""
    launch(desktop, program)
    desktop.key("ctrl+q", settle=0)
    status = desktop.app.wait(20)
    if status != 0:
        raise Failure("the window ended with %r on Ctrl+Q:\n%s" % (status, desktop.window_errors()[-3000:]))


def case_header_says_its_state(desktop, program):
    """Tab to a section header: it says it is expanded; Space says collapsed, again expanded."""
    launch(desktop, program)
    for _ in range(8):
        desktop.mark()
        desktop.key("Tab")
        if any("push button" in line and "sleep" in line for line in desktop.said()):
            break
    else:
        raise Failure("Tab never reached a section header")
    header = [line for line in desktop.said() if "push button" in line][0]
    if "expanded" not in header:
        raise Failure("the header says %r" % header)
    desktop.mark()
    desktop.key("space")
    said_once(desktop, r"^collapsed$")
    desktop.mark()
    desktop.key("space")
    said_once(desktop, r"^expanded$")
    desktop.key("ctrl+q", settle=0)
    desktop.app.wait(20)


def case_details_read_by_line(desktop, program):
    """Down in the Details speaks the next line with its meaning, not its colour."""
    launch(desktop, program)
    desktop.key("ctrl+3")
    desktop.mark()
    desktop.key("Tab")
    desktop.wait_for_speech(r"^Details read only text")
    desktop.wait_for_speech(r"^pmset -g assertions, heading")
    lines = []
    for _ in range(16):
        desktop.mark()
        desktop.key("Down", settle=0.3)
        desktop.quiet(0.5)
        lines.extend(desktop.said())
    expected = ["Assertion status system-wide:, heading",
                "   PreventUserIdleSystemSleep     1, names a type that can keep the Mac awake",
                "   BackgroundTask                 1, names a background type",
                "Listed by owning process:, heading"]
    missing = [line for line in expected if line not in lines]
    if missing:
        raise Failure("Down never said %r; it said %r" % (missing, lines))
    coloured = [line for line in lines if re.search(r"\b(orange|blue|grey|gray)\b", line, re.I)]
    if coloured:
        raise Failure("lines are said by their colour: %r" % coloured)
    desktop.key("ctrl+q", settle=0)
    desktop.app.wait(20)


def case_news_is_announced(desktop, program):
    """A lock taken and let go while the window is open is said once each; so are Copy
    and the Analyze verdict, wherever the focus is; the window survives many changes."""
    launch(desktop, program)
    desktop.mark()
    desktop.tell("take")
    said_once(desktop, r"^notification Photo backup is now blocking idle system sleep: .Copying 40 GB to the NAS.$")
    desktop.mark()
    desktop.tell("release")
    said_once(desktop, r"^notification Photo backup released its assertion\.$")
    desktop.mark()
    desktop.key("ctrl+c")
    said_once(desktop, r"^notification Summary copied to the clipboard\.$")
    desktop.mark()
    desktop.key("ctrl+2")
    desktop.key("ctrl+shift+a")
    said_once(desktop, r"^notification Found a likely cause that.s holding up restart\.$")
    # Changes over and over, while Orca reads.
    for _ in range(10):
        desktop.tell("take")
        time.sleep(0.3)
        desktop.tell("release")
        time.sleep(0.3)
    desktop.quiet()
    desktop.key("ctrl+q", settle=0)
    status = desktop.app.wait(20)
    if status != 0:
        raise Failure("after the changes, the window ended with %r:\n%s" % (status, desktop.window_errors()[-3000:]))


CASES = [case_header_says_its_state, case_details_read_by_line, case_news_is_announced, case_quits_cleanly]


def main():
    program = sys.argv[1]
    missing = missing_tools()
    if missing:
        print("SKIP: not installed: %s (scripts/deps.sh)" % ", ".join(missing))
        return SKIP
    for _ in range(120):
        if not other_orcas():
            break
        time.sleep(1)
    else:
        print("SKIP: another Orca of this user keeps running: %s" % " ".join(other_orcas()))
        return SKIP
    failed = []
    desktop = OrcaDesktop()
    try:
        desktop.up()
        for case in CASES:
            try:
                case(desktop, program)
                print("ok   %s" % " ".join(case.__doc__.split()))
            except Failure as failure:
                failed.append(case.__name__)
                print("FAIL %s\n     %s" % (" ".join(case.__doc__.split()), failure))
            finally:
                desktop.close_window()
    finally:
        desktop.down()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
