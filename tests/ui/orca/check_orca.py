#!/usr/bin/python3
"""The window as a blind user meets it: the real Orca, headless, with its speech logged,
keys pressed as a keyboard presses them, and what Orca says checked line by line.
Usage: check_orca.py WINDOW_PROGRAM [CASE ...]   (lullwick-orca-window; every case, or the named ones)
Exits 77 (skipped) when a tool is missing or another Orca of this user keeps running."""
import os
import re
import sys
import time

from orca_desktop import SKIP, Failure, OrcaDesktop, missing_tools, other_orcas

HERE = os.path.dirname(os.path.abspath(__file__))
LISTING = os.path.join(HERE, "..", "..", "..", "src", "ui", "preview", "assertions.txt")


def said_once(desktop, pattern, timeout=10):
    """Waits for `pattern`, then makes sure Orca said it only once."""
    desktop.wait_for_speech(pattern, timeout)
    desktop.quiet()
    hits = [line for line in desktop.said() if re.search(pattern, line)]
    if len(hits) != 1:
        raise Failure("Orca said %r %d times: %r" % (pattern, len(hits), desktop.said()))


def press(desktop, *keys):
    """What Orca says to the keys, once it has done."""
    desktop.mark()
    desktop.key(*keys)
    desktop.quiet(0.5)
    return desktop.said()


def tab_until(desktop, pattern, limit=12):
    """Presses Tab until Orca says `pattern`; all it said on the way."""
    heard = []
    for _ in range(limit):
        said = press(desktop, "Tab")
        heard.extend(said)
        if any(re.search(pattern, line) for line in said):
            return heard
    raise Failure("Tab never reached %r; Orca said %r" % (pattern, heard))


def launch(desktop, program):
    desktop.mark()
    desktop.launch([program])
    desktop.wait_for_speech(r"^Lullwick frame", timeout=30)
    desktop.quiet()


def quit_window(desktop):
    desktop.key("ctrl+q", settle=0)
    status = desktop.app.wait(20)
    if status != 0:
        raise Failure("the window ended with %r on Ctrl+Q:\n%s" % (status, desktop.window_errors()[-3000:]))


def case_launch_and_tabs(desktop, program):
    """Launch says the window and the tab the keyboard starts on; Tab goes from the tab
    to Copy and Refresh, then into the tab; Ctrl+1 to Ctrl+4 put the focus on the shown
    tab and say it, and Space then acts on what is shown."""
    desktop.mark()
    desktop.launch([program])
    # A window started on a loaded machine (or a sanitizer build) may take a while.
    desktop.wait_for_speech(r"^Summary page tab", timeout=30)
    said = desktop.said()
    if not said or not said[0].startswith("Lullwick frame"):
        raise Failure("launch said %r" % said)
    desktop.quiet()
    # Each stop's last words are the control's own (before them, a list it enters).
    order = [press(desktop, "Tab") for _ in range(3)]
    expected = [r"^Copy push button", r"^Refresh push button", r"check box"]
    if not all(any(re.search(e, line) for line in said) for e, said in zip(expected, order)):
        raise Failure("Tab goes through %r" % order)
    # From inside the Summary, Ctrl+2 takes the focus to the Restart tab, not a hidden control.
    tab_until(desktop, r"Idle system sleep, 4 blockers expanded push button")
    said = press(desktop, "ctrl+2")
    if not any(line.startswith("Restart page tab") for line in said):
        raise Failure("Ctrl+2 said %r" % said)
    said = press(desktop, "space")
    if any("collapsed" in line for line in said):
        raise Failure("Space acted on the hidden Summary: %r" % said)
    said = press(desktop, "ctrl+3")
    if not any(line.startswith("Details page tab") for line in said):
        raise Failure("Ctrl+3 said %r" % said)
    said = press(desktop, "ctrl+4")
    if not any(line.startswith("History page tab") for line in said):
        raise Failure("Ctrl+4 said %r" % said)
    # Left and Right go through the tabs, round at the ends.
    said = press(desktop, "Left")
    if not any(line.startswith("Details page tab") for line in said):
        raise Failure("Left said %r" % said)
    press(desktop, "Right")
    said = press(desktop, "Right")
    if not any(line.startswith("Summary page tab") for line in said):
        raise Failure("Right from the last tab said %r" % said)
    quit_window(desktop)


def case_header_says_its_state(desktop, program):
    """Tab to a section header: it says it is expanded; Space says collapsed, again
    expanded; a row says all it shows, in its section's list."""
    launch(desktop, program)
    heard = tab_until(desktop, r"^Idle system sleep, 4 blockers expanded push button\.$")
    if "All system sleep, not blocked expanded push button." not in heard:
        raise Failure("the first header said %r" % heard)
    desktop.mark()
    desktop.key("space")
    said_once(desktop, r"^collapsed$")
    desktop.mark()
    desktop.key("space")
    said_once(desktop, r"^expanded$")
    # The section's rows are a list of their own, each row read whole.
    row = press(desktop, "Tab")
    if "Idle system sleep." not in row or "List with 4 items." not in row or not any(
            re.search(r"^Spotify is playing or holding a session\. Held 1h 12m\. coreaudiod \(pid 364\)", line)
            for line in row):
        raise Failure("the first row said %r" % row)
    quit_window(desktop)


def case_details_read_by_line(desktop, program):
    """Down in the Details speaks the next line with its meaning, not its colour."""
    launch(desktop, program)
    desktop.key("ctrl+3")
    tab_until(desktop, r"^Details read only text")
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
    quit_window(desktop)


def case_history_read_line_by_line(desktop, program):
    """The History tab reads as it is shown: Tab reaches Read Again, the timeline in words,
    then each line of the story, its time and what happened, then the record's lines."""
    launch(desktop, program)
    desktop.key("ctrl+4")
    tab_until(desktop, r"^Read Again push button")
    said = press(desktop, "Tab")
    if not any(re.search(r"^Held awake, .* – .*; Asleep, ", line) for line in said):
        raise Failure("the timeline said %r" % said)
    said = press(desktop, "Tab")
    if "What happened." not in said or not any(re.search(r"List with \d+ items", line) for line in said):
        raise Failure("the lines are no list: %r" % said)
    if not any(re.search(r": caffeinate \(PID 73102\): .caffeinate command-line tool. held sleep off for 2 h 49 min\.$", line)
               for line in said):
        raise Failure("the first line said %r" % said)
    if not any(line.startswith("From the record: 2026-05-17 22:40:12 +0000 Assertions: PID 73102(caffeinate)")
               for line in said):
        raise Failure("the first line's record is not said: %r" % said)
    said = press(desktop, "Tab")
    if not any(re.search(r": The lid was closed, but it did not sleep: caffeinate", line) for line in said):
        raise Failure("the next line said %r" % said)
    quit_window(desktop)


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
    # The cards: a list, each card read whole, its badge and source too.
    heard = tab_until(desktop, r"^A macOS update is installing or staging right now\. Likely\. ")
    if "List with 4 items." not in heard:
        raise Failure("the cards are no list: %r" % heard)
    if not any(line.endswith(" Software update.") for line in heard):
        raise Failure("the card's source is not said: %r" % heard)
    # Reading the last shutdown's report says what it found.
    tab_until(desktop, r"^Decode latest stall report push button")
    desktop.mark()
    desktop.key("space")
    desktop.wait_for_speech(r"^notification Process that hung the shutdown: DPSubmissionService \[1244\]$")
    # Changes over and over, while Orca reads.
    for _ in range(10):
        desktop.tell("take")
        time.sleep(0.3)
        desktop.tell("release")
        time.sleep(0.3)
    desktop.quiet()
    quit_window(desktop)


def case_menu_and_links(desktop, program):
    """The menu holds no hidden item to reach; links say they are links."""
    launch(desktop, program)
    desktop.key("F10")
    heard = []
    for _ in range(5):
        heard.extend(press(desktop, "Down"))
    if any("Updates" in line for line in heard):
        raise Failure("Down reached the update check: %r" % heard)
    if "About Lullwick." not in heard or not any(line.startswith("Quit Lullwick") for line in heard):
        raise Failure("the menu said %r" % heard)
    desktop.key("Escape")
    heard = []
    for _ in range(3):
        heard.extend(press(desktop, "shift+Tab"))
    if not any(re.search(r"\blink\.$", line) for line in heard):
        raise Failure("no link says it is one: %r" % heard)
    quit_window(desktop)


def case_open_dialog(desktop, program):
    """Without a desktop portal, Ctrl+O opens the window's own chooser: its list of the
    folder is read item by item, Tab reaches every control by name (the folder field with
    its text), Return opens the file,
    and what the window shows then is said."""
    with open(LISTING) as source, open(os.path.join(desktop.home, "saved reading.txt"), "w") as saved:
        saved.write(source.read())
    os.makedirs(os.path.join(desktop.home, "Documents"), exist_ok=True)
    launch(desktop, program)
    said = press(desktop, "ctrl+o")
    if "Open Saved Listing dialog" not in said or "List with 2 items." not in said or "Documents, folder." not in said:
        raise Failure("Ctrl+O said %r" % said)
    controls = []
    for _ in range(5):
        controls.extend(press(desktop, "Tab"))
    for expected in ("File type editable combo box.", "Cancel push button.", "Open push button.",
                     "Up one folder push button.", "Folder text.", desktop.home + "."):
        if expected not in controls:
            raise Failure("Tab never said %r: %r" % (expected, controls))
    press(desktop, "Tab")
    said = press(desktop, "Down")
    if said != ["saved reading.txt."]:
        raise Failure("Down in the list said %r" % said)
    desktop.mark()
    desktop.key("Return")
    desktop.wait_for_speech(r"^notification Showing saved reading\.txt, captured ")
    quit_window(desktop)


def case_quits_cleanly(desktop, program):
    """Ctrl+Q under Orca ends the window with status 0."""
    launch(desktop, program)
    quit_window(desktop)


CASES = [case_launch_and_tabs, case_header_says_its_state, case_details_read_by_line, case_history_read_line_by_line,
         case_news_is_announced,
         case_menu_and_links, case_open_dialog, case_quits_cleanly]


def main():
    program = sys.argv[1]
    cases = [case for case in CASES if len(sys.argv) < 3 or case.__name__ in sys.argv[2:]]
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
        try:
            desktop.up()
        except Failure as failure:
            print("FAIL the desktop did not come up: %s\n%s" % (failure, desktop.orca_report()))
            return 1
        for case in cases:
            try:
                case(desktop, program)
                print("ok   %s" % " ".join(case.__doc__.split()))
            except Failure as failure:
                failed.append(case.__name__)
                print("FAIL %s\n     %s" % (" ".join(case.__doc__.split()), failure))
                print("     the window's output ends:\n%s" % desktop.window_errors()[-1500:])
                print(desktop.orca_report())
            finally:
                desktop.close_window()
    finally:
        desktop.down()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
