#!/usr/bin/env python3
"""What the packaged window loads: run under an X server (xvfb-run), it starts PROGRAM
with Qt's import trace, waits until it has settled, opens the Open dialog (a click on the
window, then Ctrl+O, as a user does; the dialog's QML is loaded only then), waits again,
and writes what the process mapped (one path a line) to OUT/maps.txt and Qt's trace to
OUT/trace.txt. Then it ends the program.

Usage: window-loads.py PROGRAM OUT
"""
import ctypes
import os
import subprocess
import sys
import time

program, out = sys.argv[1], sys.argv[2]
env = dict(os.environ)
env.update({
    "QT_QPA_PLATFORM": "xcb",
    "QML_IMPORT_TRACE": "1",
    # No bus of the machine's, and none started on the display's behalf.
    "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
    "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=/nonexistent",
    "XDG_RUNTIME_DIR": out,
})
# The desktop chooses its platform theme and input method; the package needs neither.
for name in ("QT_QPA_PLATFORMTHEME", "QT_IM_MODULE", "XDG_CURRENT_DESKTOP", "QT_STYLE_OVERRIDE"):
    env.pop(name, None)

trace_path = os.path.join(out, "trace.txt")
with open(trace_path, "wb") as trace:
    child = subprocess.Popen([program], env=env, stdout=trace, stderr=subprocess.STDOUT)


def mapped():
    paths = set()
    with open(f"/proc/{child.pid}/maps") as maps:
        for line in maps:
            fields = line.split(None, 5)
            if len(fields) == 6 and fields[5].startswith("/"):
                paths.add(fields[5].strip())
    return paths


def settled(limit):
    """Waits until neither what is mapped nor the trace has grown for a second."""
    deadline = time.monotonic() + limit
    last, quiet_since = None, time.monotonic()
    while time.monotonic() < deadline:
        if child.poll() is not None:
            sys.exit(f"{program} ended (exit status {child.returncode}); its output is in {trace_path}")
        now = (len(mapped()), os.path.getsize(trace_path))
        if now != last:
            last, quiet_since = now, time.monotonic()
        elif time.monotonic() - quiet_since >= 1.0:
            return
        time.sleep(0.2)


try:
    settled(20)
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x11.XOpenDisplay(None))
    if not display:
        sys.exit("no X display: run this under xvfb-run")
    # The window opens in the middle of the screen; without a window manager a click
    # makes it the active one, which its shortcuts need.
    screen = x11.XDefaultScreen(display)
    xtest.XTestFakeMotionEvent(display, -1, x11.XDisplayWidth(display, screen) // 2,
                               x11.XDisplayHeight(display, screen) // 2, 0)
    xtest.XTestFakeButtonEvent(display, 1, 1, 0)
    xtest.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)
    time.sleep(0.5)
    control = x11.XKeysymToKeycode(display, 0xFFE3)  # Control_L
    key_o = x11.XKeysymToKeycode(display, ord("o"))
    for code, down in ((control, 1), (key_o, 1), (key_o, 0), (control, 0)):
        xtest.XTestFakeKeyEvent(display, code, down, 0)
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    settled(20)
    with open(os.path.join(out, "maps.txt"), "w") as listing:
        listing.write("".join(path + "\n" for path in sorted(mapped())))
finally:
    child.terminate()
    try:
        child.wait(5)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
