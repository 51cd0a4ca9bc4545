#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The program as a screen reader sees it: on a virtual display of its own (Xvfb) with a
session bus and the accessibility bus of its own, brivo runs with Qt's accessibility on; the
tree over AT-SPI is walked for the main window and for every dialog, and any control the
keyboard can reach without a name fails the test, as does a row that does not read as one.

usage: atspi_test.py BRIVO   (python3-pyatspi loads in Debian's /usr/bin/python3)
Skips (exit 77) when Xvfb, dbus-daemon, at-spi-bus-launcher, xdotool or pyatspi is missing."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


try:
    import gi

    gi.require_version("Atspi", "2.0")
    import pyatspi
except (ImportError, ValueError) as e:
    skip("pyatspi: %s" % e)

for tool in ("Xvfb", "dbus-daemon", "xdotool"):
    if not shutil.which(tool):
        skip(tool + " is not installed")
if not os.path.exists(LAUNCHER):
    skip(LAUNCHER + " is not installed (at-spi2-core)")


class Services:
    """The processes the test starts, each in a process group of its own, stopped at the end."""

    def __init__(self):
        self.started = []

    def start(self, argv, env, **kw):
        p = subprocess.Popen(argv, env=env, start_new_session=True, **kw)
        self.started.append(p)
        return p

    def stop(self):
        for p in reversed(self.started):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for p in reversed(self.started):
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()


def wait_for(what, test, seconds=15.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def is_focusable(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING)


# Roles that are the inside of a control already checked (a spin box's text, a combo's list).
INSIDE = {pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB}


def walk(node, path, out, depth=0):
    """Every focusable node without a name under node, as "path: role"; answers how many
    focusable nodes it saw."""
    if depth > 30:
        return
    try:
        role = node.getRoleName()
        name = node.name or ""
    except Exception:  # a node gone while walking
        return
    here = path + "/" + (name or role)
    seen = 0
    if is_focusable(node) and node.getRole() not in INSIDE:
        seen = 1
        if not name.strip():
            out.append(here + " (" + role + ")")
    if node.getRole() == pyatspi.ROLE_TABLE:
        return seen  # its cells: the rows are checked apart
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            seen += walk(child, here, out, depth + 1)
    return seen


def app_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def windows(app):
    out = []
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.getState().contains(pyatspi.STATE_SHOWING):
            out.append(w)
    return out


def find(node, role, depth=0):
    if depth > 30 or node is None:
        return None
    if node.getRole() == role:
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, depth + 1)
        if found:
            return found
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    brivo = os.path.abspath(sys.argv[1])
    services = Services()
    home = tempfile.mkdtemp(prefix="brivo-atspi-")
    failures = []
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "AT_SPI", "QT_", "WAYLAND"))}
        env.update({"HOME": home, "XDG_RUNTIME_DIR": os.path.join(home, "run"), "XDG_CONFIG_HOME":
                    os.path.join(home, "config"), "LANG": "C.UTF-8"})
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        # The server picks a free display itself and says which: tests side by side never meet.
        read_end, write_end = os.pipe()
        services.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                       env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as said:
            display = said.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        env["DISPLAY"] = ":" + display
        bus = services.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        services.start([LAUNCHER, "--launch-immediately"], env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # The program asks the session bus for the accessibility bus once, at its start: on a
        # busy machine the launcher may not be on the bus yet, so wait until it answers.
        wait_for("the accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, 30)
        # This process talks to the same buses as the program.
        os.environ.update({k: env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR")})
        for k in list(os.environ):
            if k.startswith("AT_SPI"):
                del os.environ[k]

        log = os.path.join(home, "log.txt")
        three = time.strftime("%Y-%m-%d", time.localtime(time.time() - 3 * 86400))
        with open(log, "w", newline="") as f:
            f.write(three + "\tHaircut\t25\thealth\thome\r\n")
            f.write(time.strftime("%Y-%m-%d") + "\tRun\t5\tsport\r\n")
        app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                       QT_ACCESSIBILITY="1")
        # The program asks for the accessibility bus once, at its start: a start that is not
        # on the bus after a while is stopped and made again, once.
        for attempt in range(2):
            program = services.start([brivo, log], app_env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                app = wait_for("brivo on the accessibility bus", lambda: app_of(program.pid),
                               30 if attempt == 0 else 60)
                break
            except RuntimeError:
                if attempt == 1:
                    raise
                os.killpg(program.pid, signal.SIGKILL)
                program.wait()
        main_window = wait_for("the main window", lambda: windows(app) and windows(app)[0])
        window_id = wait_for("the window on the display", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "Brivo"], env=env,
            capture_output=True, text=True).stdout.split())[0]

        def shown():
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "."],
                                  env=env, capture_output=True, text=True).stdout.split()

        def keys(*names, into=None):
            # No window manager gives the keyboard to a window: the test does.
            subprocess.run(["xdotool", "windowfocus", "--sync", into or window_id], env=env, check=False,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), env=env, check=True)

        unnamed = []
        print("main window: %d controls" % walk(main_window, "", unnamed))
        failures += ["main window: " + u for u in unnamed]

        table = find(main_window, pyatspi.ROLE_TABLE)
        if table is None:
            failures.append("main window: no table")
        else:
            if table.name != "Entries":
                failures.append("the list is named %r, not 'Entries'" % table.name)
            texts = []
            for i in range(table.childCount):
                cell = table.getChildAtIndex(i)
                if cell is not None and cell.getRole() == pyatspi.ROLE_TABLE_CELL:
                    texts.append(cell.name)
            if "3 days ago, Haircut, 25, tags health and home" not in texts:
                failures.append("no cell reads the first row as a sentence: %r" % texts[:12])

        # Each dialog by its key or through the File menu's letters; Escape closes it.
        dialogs = [
            ("Add", ["Insert"]),
            ("Edit", ["Home", "ctrl+e"]),
            ("View", ["Home", "alt+v"]),
            ("Filter", ["ctrl+f"]),
            ("Options", ["ctrl+comma"]),
            ("Tags", ["ctrl+l"]),
            ("Tag insertion", ["F10", "a"]),
            ("Tags of the entry", ["Home", "F10", "e", "t"]),
        ]
        for title, sequence in dialogs:
            keys(*sequence)
            try:
                dialog = wait_for(title + " dialog", lambda: next(
                    (w for w in windows(app) if w.name and w.name != main_window.name), None), 10)
            except RuntimeError as e:
                failures.append(str(e))
                others = [w for w in shown() if w != window_id]
                keys("Escape", "Escape", into=others[-1] if others else None)
                continue
            unnamed = []
            count = walk(dialog, "", unnamed)
            print("%s dialog (%s): %d controls" % (title, dialog.name, count))
            if count < 3:
                failures.append("%s dialog: only %d controls" % (title, count))
            failures += [title + " dialog: " + u for u in unnamed]
            others = [w for w in shown() if w != window_id]
            keys("Escape", into=others[-1] if others else None)
            wait_for(title + " dialog to close", lambda: len(windows(app)) == 1, 10)
            time.sleep(0.2)
    finally:
        services.stop()
        shutil.rmtree(home, ignore_errors=True)

    for f in failures:
        print("FAIL: " + f)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
