"""A headless desktop with the real Orca screen reader, its speech logged: Xvfb, a
window manager, a session bus with the accessibility bus, speech-dispatcher on a silent
device, Orca, and the window under test. Keys are pressed through XTEST, as a keyboard
presses them. Everything started here is stopped by its pid at the end."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ["Xvfb", "openbox", "xdotool", "dbus-daemon", "orca", "speech-dispatcher",
         "/usr/libexec/at-spi-bus-launcher"]

# Orca writes its debug file block-buffered; line-buffered, the log can be read while it runs.
SITECUSTOMIZE = """
import builtins, os
_log = os.environ.get("LULLWICK_ORCA_LOG")
_open = builtins.open
def _line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if _log and file == _log and "w" in mode:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)
builtins.open = _line_buffered
"""

# Speech through speech-dispatcher; no braille display to look for, and no echo of the
# keys the test presses.
ORCA_SETTINGS = {
    "general": {"enableSpeech": True, "speechServerFactory": "speechdispatcherfactory", "enableBraille": False,
                "enableKeyEcho": False},
    "pronunciations": {},
    "keybindings": {},
    "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}},
}

SPEECHD_CONF = """AudioOutputMethod "alsa"
AudioALSADevice "null"
Include "clients/*.conf"
"""

# "10:05:53.267225 - SPEECH OUTPUT: 'Screen reader on.'{'established': False}"; a text
# with line feeds goes on over lines indented by 18 spaces.
SPOKEN = re.compile(r" - SPEECH OUTPUT: '(.*)$")
SPOKEN_END = re.compile(r"^(.*)' ?(\{.*\})?$", re.DOTALL)
CONTINUED = " " * 18


def other_orcas():
    """Orca runs once per user: another one (another test, a desktop's own) would speak
    instead of this one."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    return found.stdout.split()


def missing_tools():
    return [t for t in TOOLS if shutil.which(t) is None and not os.access(t, os.X_OK)]


class Failure(Exception):
    pass


class OrcaDesktop:
    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="lullwick-orca-")
        self.home = os.path.join(self.work, "home")
        self.runtime = os.path.join(self.work, "run")
        os.makedirs(os.path.join(self.home, ".config", "speech-dispatcher"))
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)
        with open(os.path.join(self.home, ".config", "speech-dispatcher", "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        self.prefs = os.path.join(self.work, "orca-prefs")
        os.makedirs(self.prefs)
        with open(os.path.join(self.prefs, "user-settings.conf"), "w") as f:
            json.dump(ORCA_SETTINGS, f)
        self.site = os.path.join(self.work, "site")
        os.makedirs(self.site)
        with open(os.path.join(self.site, "sitecustomize.py"), "w") as f:
            f.write(SITECUSTOMIZE)
        self.log = os.path.join(self.work, "orca.log")
        self.processes = []  # (name, Popen), in the order started
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("DBUS_", "AT_SPI", "XDG_", "WAYLAND", "QT_"))}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, TMPDIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        LC_ALL="C.UTF-8", NO_AT_BRIDGE="0", GTK_A11Y="atspi")
        self.env.pop("DISPLAY", None)
        self.app = None
        self.read_at = 0

    # ---- starting and stopping ---------------------------------------------------

    def start(self, name, argv, **kwargs):
        kwargs.setdefault("env", self.env)
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", open(os.path.join(self.work, name + ".err"), "w"))
        process = subprocess.Popen(argv, **kwargs)
        self.processes.append((name, process))
        return process

    def up(self):
        read, write = os.pipe()
        self.start("Xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                   pass_fds=(write,))
        os.close(write)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            display += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + display.decode().strip()

        bus = self.start("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.start("openbox", ["openbox", "--sm-disable"])
        self.start("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.wait(lambda: subprocess.run(
            ["busctl", "--user", "status", "org.a11y.Bus"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
            "the accessibility bus did not start")

        orca_env = dict(self.env, PYTHONPATH=self.site, LULLWICK_ORCA_LOG=self.log)
        self.start("orca", ["orca", "-u", self.prefs, "--debug-file=" + self.log], env=orca_env)
        self.wait_for_speech("Screen reader on.", timeout=60)

    def launch(self, argv, **env):
        """Starts the window under test; its standard input takes commands, one a line."""
        app_env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", **env)
        self.app = self.start("window", argv, env=app_env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=open(os.path.join(self.work, "window.err"), "w"))
        line = "-"
        while line and line.strip() != "ready":
            line = self.app.stdout.readline().decode()
        if not line:
            raise Failure("the window did not start:\n%s" % self.window_errors())
        self.window = self.wait(lambda: self.x(["search", "--onlyvisible", "--name", "^Lullwick$"]).split()[:1],
                                "the window was not mapped")[0]

    def orca_report(self):
        """For a failure: whether the Orca this desktop started still runs, and how its log ends."""
        orca = next((process for name, process in self.processes if name == "orca"), None)
        if orca is None:
            state = "Orca was not started"
        else:
            state = "Orca runs" if orca.poll() is None else "Orca ended with %r" % orca.poll()
        return "     %s; its log ends:\n%s" % (state, "\n".join(self.lines()[-40:]))

    def close_window(self):
        """Ends the window under test, if it still runs."""
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.app = None

    def tell(self, command):
        self.app.stdin.write((command + "\n").encode())
        self.app.stdin.flush()

    def window_errors(self):
        with open(os.path.join(self.work, "window.err"), errors="replace") as f:
            return f.read()

    def down(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        # Orca starts speech-dispatcher and its modules; they carry this desktop's HOME.
        for pid in self.pids_with_home():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.work, ignore_errors=True)

    def pids_with_home(self):
        pids = []
        marker = ("HOME=" + self.home).encode() + b"\0"
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if marker in f.read() + b"\0":
                        pids.append(int(entry))
            except OSError:
                pass
        return pids

    # ---- keys and speech ----------------------------------------------------------

    def x(self, args):
        return subprocess.run(["xdotool"] + args, env=self.env, capture_output=True, text=True).stdout

    def key(self, *keys, settle=0.6):
        """Presses keys through XTEST on the activated window, one after the other."""
        self.x(["windowactivate", "--sync", self.window])
        for k in keys:
            self.x(["key", "--clearmodifiers", k])
            time.sleep(0.15)
        time.sleep(settle)

    def lines(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def spoken(self):
        """Everything Orca said so far."""
        said = []
        text = None
        for line in self.lines():
            if text is None:
                start = SPOKEN.search(line)
                if not start:
                    continue
                text = start.group(1)
            else:
                text += "\n" + (line[len(CONTINUED):] if line.startswith(CONTINUED) else line)
            end = SPOKEN_END.match(text)
            if end:
                said.append(end.group(1))
                text = None
        return said

    def mark(self):
        """From here on, what is said counts as new."""
        self.read_at = len(self.spoken())

    def said(self):
        return self.spoken()[self.read_at:]

    def wait_for_speech(self, pattern, timeout=10):
        """The first line said since the mark that holds `pattern` (a regular expression)."""
        found = self.wait(lambda: [l for l in self.said() if re.search(pattern, l)], None, timeout)
        if not found:
            raise Failure("Orca never said %r; it said %r" % (pattern, self.said()))
        return found[0]

    def quiet(self, seconds=1.0):
        """Waits until Orca has said nothing new for `seconds`."""
        count = -1
        while True:
            now = len(self.spoken())
            if now == count:
                return
            count = now
            time.sleep(seconds)

    def wait(self, check, what, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            found = check()
            if found:
                return found
            time.sleep(0.1)
        if what:
            raise Failure(what)
        return None
