#!/usr/bin/python3
"""The window as a screen reader reads it over AT-SPI: press the Details tab, toggle a
section, and Tab from the tabs to the first row's button. Run by run_atspi.sh, which starts
the accessibility bus and the window under Xvfb."""
import sys
import time

import pyatspi


def wait_for(check, what, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    sys.exit("FAIL: " + what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and (app.name or "").lower() == "lullwick":
            return app
    return None


def nodes(root):
    out = []
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        out.append(node)
        stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
    return out


def find(app, role, test):
    for node in nodes(app):
        if node.getRoleName() == role and test(node.name or ""):
            return node
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        sys.exit("FAIL: %r offers no Press, only %r" % (node.name, names))
    action.doAction(names.index("Press"))


def expandable(node):
    return node.getState().contains(pyatspi.STATE_EXPANDABLE)


def focused(app):
    """The innermost node with the focus (a container of it says so too)."""
    found = None
    for node in nodes(app):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            found = node
    return found


app = wait_for(application, "the window never appeared on the accessibility bus")
wait_for(lambda: find(app, "push button", lambda n: n.startswith("Idle system sleep, ")),
         "the Summary's sections never appeared")

# Every row and header of the Summary is there, those out of view too, in the order shown.
def summary_tops():
    tops = []
    for node in nodes(app):
        name = node.name or ""
        if node.getRoleName() == "push button" and (" for " in name or expandable(node)):
            tops.append(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y)
    return tops


tops = summary_tops()
frame = app.getChildAtIndex(0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
if tops != sorted(tops):
    sys.exit("FAIL: the Summary's rows are read out of order: %r" % tops)
if not any(top > frame.y + frame.height for top in tops):
    sys.exit("FAIL: no row out of view reached the reader (%d rows, window %d high)" % (len(tops), frame.height))

# A section header is a button that says whether it is expanded, and toggles when pressed.
idle = find(app, "push button", lambda n: n.startswith("Idle system sleep, "))
if not expandable(idle) or not idle.getState().contains(pyatspi.STATE_EXPANDED):
    sys.exit("FAIL: the header %r says %r" % (idle.name, [pyatspi.stateToString(s) for s in idle.getState().getStates()]))
press(idle)
wait_for(lambda: not idle.getState().contains(pyatspi.STATE_EXPANDED), "pressing the header did not close it")
press(idle)
wait_for(lambda: idle.getState().contains(pyatspi.STATE_EXPANDED), "pressing the header again did not open it")

# From the first tab, Tab reaches a section header and then a row's button, which says
# whose row it is.
tab = find(app, "page tab", lambda n: n == "Summary")
tab.queryComponent().grabFocus()
wait_for(lambda: focused(app) is not None and focused(app).name == "Summary", "the Summary tab never took the focus")
seen = []
for _ in range(25):
    pyatspi.Registry.generateKeyboardEvent(23, None, pyatspi.KEY_PRESSRELEASE)  # Tab
    time.sleep(0.15)
    now = focused(app)
    seen.append(now.name if now else None)
    if now is not None and now.getRoleName() == "push button" and " for " in now.name:
        break
else:
    sys.exit("FAIL: Tab never reached a row's button; focus went through %r" % seen)
if not any(name and name.startswith("Idle system sleep, ") or name and name.startswith("All system sleep")
           for name in seen):
    sys.exit("FAIL: Tab passed no section header: %r" % seen)

# The Details tab, pressed through AT-SPI, is the one selected.
details = find(app, "page tab", lambda n: n == "Details")
press(details)
wait_for(lambda: details.getState().contains(pyatspi.STATE_SELECTED), "the Details tab was not selected")

# Its content is one read-only text the reader reads through: both listings, in order.
text = wait_for(lambda: find(app, "text", lambda n: n == "Details"), "the Details text never appeared")
state = text.getState()
if state.contains(pyatspi.STATE_EDITABLE) or not state.contains(pyatspi.STATE_FOCUSABLE):
    sys.exit("FAIL: the Details text is editable or cannot take the focus: %r"
             % [pyatspi.stateToString(s) for s in state.getStates()])
content = text.queryText().getText(0, -1)
order = [content.find("pmset -g assertions"), content.find("Listed by owning process:"),
         content.find("pmset -g", content.find("Listed by owning process:"))]
if order[0] != 0 or not order[0] < order[1] < order[2]:
    sys.exit("FAIL: the Details text reads %r" % content[:120])
print("ok: headers toggle, Tab reaches the rows, the Details tab presses and reads as one text (%d stops)"
      % len(seen))
