#!/usr/bin/env python3
"""Runs the program on a private Xvfb display, in a session bus of its own
with the accessibility bus of at-spi2-core (dbus-run-session), and reads it
with a real AT-SPI client (python3-pyatspi, with Debian's /usr/bin/python3),
as a screen reader would.

    atspi_program.py PROGRAM SNAPSHOT_TOOL

The session is a desktop's while a screen reader runs: the bus launcher is
started and org.a11y.Status IsEnabled set true; the program is given no
other variable. The client checks:
  - the program is there: a frame named by the window's title, holding a
    page tab list of four page tabs named System, Memory, Local and Remote,
    each described by its status line;
  - a page tab's action turns to its page, and on each page:
    - System and Memory: every value field is a text named by the labels
      that describe it, related to them (labelled-by), its text the value
      shown; "OS/2 Version:" labels the version;
    - Local and Remote drives: a table with the heading's columns, every
      cell the text shown, each drive row readable as one line (the row's
      description); a loop-mounted ext4 image labelled TOLVA11Y is one of
      the local drives where it can be mounted (as root);
    the texts shown are those of tolvane-snapshot, run first on the same
    host (in a mount namespace of the test's own where it can make one, so
    that the drives stay as they were), the available space left out;
  - F1 shows the page's information box, and Esc closes it;
  - Ctrl+PgDn and Alt+PgDn turn to the next page, and the turn is told:
    the focus goes to the new page's tab;
  - Esc ends the program, with status 0.
Then twice more: with IsEnabled false the program does not appear; with
IsEnabled false and QT_LINUX_ACCESSIBILITY_ALWAYS_ON set it does.

Exit status 0 = pass, 1 = fail, 77 = skipped (Xvfb, xdotool, dbus-run-session,
at-spi2-core or python3-pyatspi missing, or the program not built).
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing is written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import start_xvfb as start_private_xvfb  # noqa: E402

SKIP = 77
DEBIAN_PYTHON = "/usr/bin/python3"
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TITLE = "Tolvane V. 1.00     -     (C) 2026 Tolvane developers"
TABS = ["System", "Memory", "Local", "Remote"]
STATUS = ["System", "Memory & Process", "Local drives", "Remote drives"]
INFO_START = ["SYSTEM:", "PROCESS & MEMORY:", "LOCAL DRIVES:", "REMOTE DRIVES:"]
# page: the heading's columns, the ids of the first row's cells in column
# order (row r: id + r - 1), and the column of the available space
GRIDS = {
    2: (["Drive", "Label", "FSD", "Total KB", "Avail KB", "SpU", "BpS"],
        [3101, 3201, 3301, 3401, 3501, 3601, 3701], 4),
    3: (["Drive", "Label", "FSD", "Remote Name", "Total KB", "Avail KB"],
        [4101, 4201, 4301, 4601, 4401, 4501], 5),
}
# the value fields of the System and Memory pages: id and the name the
# labels give it
FIELDS = {
    0: {1005: "OS/2 Version:", 1007: "CSD level:", 1009: "Kernel:",
        1012: "Running for: minutes", 1014: "Start-up drive:", 1017: "Co-processor:",
        1015: "Ports: serial", 1021: "Floppy drives:", 1024: "Machine ID:",
        1025: "Ports: parallel"},
    1: {2024: "Public memory:", 2025: "Private memory:", 2026: "Shared memory:",
        2004: "Sessions: VIO", 2009: "Priority variation:", 2010: "Max. waiting time:",
        2011: "Timeslice length:", 2013: "Timer interval:", 2015: "Physical memory:",
        2017: "Resident Memory:", 2019: "Page size:", 2027: "Sessions: PM",
        2029: "Sessions: VDM"},
}
# values that change while the program runs
CHANGING = {1012, 2017, 2024, 2025, 2026}
LOOP_LABEL = "TOLVA11Y"


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


# ---- outside the session: the display and the session bus ------------------
def start_xvfb(work):
    """A private Xvfb on a free display, no TCP. Returns (process, N)."""
    server, number = start_private_xvfb(os.path.join(work, "xvfb.log"))
    if server is None:
        skip("Xvfb did not start")
    return server, number


def outside(program, snapshot):
    for tool in ("Xvfb", "xdotool", "dbus-run-session", "dbus-send"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    if not os.path.exists(LAUNCHER):
        skip("at-spi2-core is not installed")
    if not os.access(DEBIAN_PYTHON, os.X_OK) or subprocess.run(
            [DEBIAN_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
        skip("python3-pyatspi is not installed")
    for p in (program, snapshot):
        if not os.access(p, os.X_OK):
            skip(p + " is not built")
    work = tempfile.mkdtemp(prefix="tolvane-atspi-")
    xvfb, display = start_xvfb(work)
    home, runtime = os.path.join(work, "home"), os.path.join(work, "runtime")
    os.mkdir(home)
    os.mkdir(runtime, 0o700)
    # what a desktop session gives a program, and nothing else
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": ":%d" % display,
           "HOME": home, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    cmd = ["dbus-run-session", "--", DEBIAN_PYTHON, os.path.abspath(__file__), "--inside",
           program, snapshot, work]
    # the drives stay as they are for the length of the run
    if os.geteuid() == 0 and shutil.which("unshare") and subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "true"],
            capture_output=True).returncode == 0:
        cmd = ["unshare", "--mount", "--propagation", "private", "--"] + cmd
    try:
        rc = subprocess.run(cmd, env=env, timeout=300).returncode
    except subprocess.TimeoutExpired:
        print("FAIL: the run did not end within 300 s")
        rc = 1
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
    if rc == 0:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("the run's files are kept in " + work)
    return rc


# ---- inside the session: the client -----------------------------------------
class Failed(Exception):
    pass


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def wait_for(what, pred, seconds=15.0):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            value = pred()
        except Exception:  # an object that went away while it was asked
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise Failed("no " + what + " within %g s" % seconds)


def a11y(*args):
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                           "/org/a11y/bus"] + list(args), capture_output=True, text=True,
                          timeout=20)


def set_enabled(on):
    r = a11y("org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
             "string:IsEnabled", "variant:boolean:" + ("true" if on else "false"))
    if r.returncode != 0:
        raise Failed("the accessibility bus takes no IsEnabled: " + r.stderr.strip())


def mount_loop_drive(work):
    """A small ext4 image labelled LOOP_LABEL, mounted in the test's own
    mount namespace; its directory, or None where that cannot be done."""
    if os.geteuid() != 0 or not shutil.which("mkfs.ext4"):
        return None
    image, mnt = os.path.join(work, "loop.img"), os.path.join(work, "loop")
    os.mkdir(mnt)
    with open(image, "wb") as f:
        f.truncate(8 << 20)
    if subprocess.run(["mkfs.ext4", "-q", "-L", LOOP_LABEL, image],
                      capture_output=True).returncode != 0:
        return None
    if subprocess.run(["mount", "-o", "loop", image, mnt], capture_output=True).returncode != 0:
        print("NOTE: no loop device here: the drives are the host's own")
        return None
    return mnt


def snapshot_texts(snapshot, work):
    """Each page's controls' texts, by id, as tolvane-snapshot captured them."""
    out = os.path.join(work, "snapshot")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    r = subprocess.run([snapshot, out], env=env, capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        raise Failed("tolvane-snapshot failed: " + r.stderr.strip())
    pages = []
    for n in range(1, 5):
        with open(os.path.join(out, "page%d.json" % n)) as f:
            pages.append({c["id"]: c["text"] for c in json.load(f)["controls"]})
    return pages


def find_app(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for k in range(app.childCount):
            frame = app.getChildAtIndex(k)
            if frame is not None and frame.name == TITLE:
                return app, frame
    return None


def descendants(acc, role=None):
    out = []
    for i in range(acc.childCount):
        c = acc.getChildAtIndex(i)
        if c is None:
            continue
        if role is None or c.getRoleName() == role:
            out.append(c)
        out.extend(descendants(c, role))
    return out


def fresh(acc):
    clear = getattr(acc, "clearCache", None)
    if clear:
        clear()
    return acc


def start_program(program, extra_env=None):
    env = dict(os.environ)
    env.update(extra_env or {})
    return subprocess.Popen([program], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)


def window_named(pattern):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                         capture_output=True, text=True)
    ids = out.stdout.split()
    return ids[0] if ids else None


def program_window():
    return window_named("^Tolvane V")


def key(window, *keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True, timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), capture_output=True,
                   timeout=10)


def end_program(prog, window):
    if window:
        key(window, "Escape")
    try:
        out, _ = prog.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        prog.kill()
        out, _ = prog.communicate()
        check(False, "the program did not end on Esc")
    return prog.returncode, out.decode(errors="replace")


def check_fields(pyatspi, page, panel, shown):
    texts = descendants(panel, "text")
    check(len(texts) == len(FIELDS[page]),
          "page %d: %d value fields read, %d shown" % (page + 1, len(texts), len(FIELDS[page])))
    by_name = {t.name: t for t in texts}
    for fid, name in FIELDS[page].items():
        t = by_name.get(name)
        if not check(t is not None, "page %d: no field named %r (names: %s)"
                     % (page + 1, name, sorted(by_name))):
            continue
        labels = []
        for rel in t.getRelationSet():
            if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                labels += [rel.getTarget(i) for i in range(rel.getNTargets())]
        check(labels and " ".join(l.name for l in labels) == name
              and all(l.getRoleName() == "label" for l in labels),
              "page %d: %r is labelled by %r" % (page + 1, name, [l.name for l in labels]))
        text = t.queryText().getText(0, -1)
        if fid not in CHANGING:
            want = shown[fid].replace("\n", " ")
            check(text == want, "page %d: %r reads %r, shows %r" % (page + 1, name, text, want))
        else:
            check(text.strip() != "", "page %d: %r reads nothing" % (page + 1, name))
    if page == 0:
        version = by_name.get("OS/2 Version:")
        if version is not None:
            check(re.match(r"^\d+\.\d+, Rev\. \d+$", version.queryText().getText(0, -1)),
                  "the version reads %r" % version.queryText().getText(0, -1))


def check_grid(page, panel, shown, loop):
    columns, first_ids, avail = GRIDS[page]
    tables = descendants(panel, "table")
    if not check(len(tables) == 1, "page %d: %d tables" % (page + 1, len(tables))):
        return
    table = tables[0]
    t = table.queryTable()
    check([t.getColumnDescription(c) for c in range(t.nColumns)] == columns,
          "page %d: columns %r" % (page + 1, [t.getColumnDescription(c)
                                               for c in range(t.nColumns)]))
    check(t.nRows == 17, "page %d: %d rows" % (page + 1, t.nRows))
    check(table.childCount == t.nRows * t.nColumns,
          "page %d: %d cells in %d x %d" % (page + 1, table.childCount, t.nRows, t.nColumns))
    check(t.getColumnHeader(1).name == columns[1], "page %d: no column header" % (page + 1))
    lines = []
    for r in range(1, min(t.nRows, 17)):
        cells = [t.getAccessibleAt(r, c).name for c in range(len(columns))]
        # every cell in reading order: the table's children row by row
        kids = [table.getChildAtIndex(r * len(columns) + c).name for c in range(len(columns))]
        check(kids == cells, "page %d, row %d: children %r, cells %r" % (page + 1, r, kids, cells))
        want = [shown[first_ids[c] + r - 1].strip() for c in range(len(columns))]
        for c in range(len(columns)):
            if c != avail:
                check(cells[c] == want[c], "page %d, row %d, %s: reads %r, shows %r"
                      % (page + 1, r, columns[c], cells[c], want[c]))
        line = t.getRowDescription(r)
        check(line == " ".join(x for x in cells if x),
              "page %d, row %d reads as %r" % (page + 1, r, line))
        lines.append(line)
    drives = [l for l in lines if re.match(r"^[C-Z]: ", l)]
    print("page %d reads %d drive rows: %s" % (page + 1, len(drives), drives))
    if page == 2:
        check(any(l.startswith("Total: ") for l in lines), "no totals row on the Local page")
        if loop:
            check(any(LOOP_LABEL in l for l in drives), "the loop drive %s is no row of %r"
                  % (LOOP_LABEL, drives))


def listen(pyatspi, kinds):
    from gi.repository import GLib
    seen = []

    def cb(e):
        try:
            seen.append((e.type, e.source.name, e.source.getRoleName(), e.detail1))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(cb, *kinds)

    def pump(seconds):
        GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() and False)
        pyatspi.Registry.start()

    return seen, pump


def desktop_run(pyatspi, program, shown, loop):
    prog = start_program(program)
    window = None
    try:
        app, frame = wait_for("program in the accessible desktop", lambda: find_app(pyatspi), 30)
        window = wait_for("program window", program_window)
        check(frame.getRoleName() == "frame", "the window is a %s" % frame.getRoleName())
        lists = descendants(frame, "page tab list")
        if not check(len(lists) == 1, "%d page tab lists" % len(lists)):
            return
        tablist = lists[0]
        tabs = [tablist.getChildAtIndex(i) for i in range(tablist.childCount)]
        check([t.name for t in tabs] == TABS, "page tabs %r" % [t.name for t in tabs])
        check([t.getRoleName() for t in tabs] == ["page tab"] * 4, "page tab roles")
        check([t.description for t in tabs] == STATUS,
              "page tab descriptions %r" % [t.description for t in tabs])
        for i in (1, 2, 3, 0):
            tabs[i].queryAction().doAction(0)
            wait_for("page %d on top" % (i + 1), lambda: all(
                fresh(tabs[k]).getState().contains(pyatspi.STATE_SELECTED) == (k == i)
                for k in range(4)))
            panel = tabs[i].getChildAtIndex(0)
            wait_for("page %d showing" % (i + 1),
                     lambda: fresh(panel).getState().contains(pyatspi.STATE_SHOWING))
            for k in range(4):
                if k != i:
                    other = tabs[k].getChildAtIndex(0)
                    check(not fresh(other).getState().contains(pyatspi.STATE_SHOWING),
                          "page %d shows under page %d" % (k + 1, i + 1))
            if i in FIELDS:
                check_fields(pyatspi, i, panel, shown[i])
            else:
                check_grid(i, panel, shown[i], loop)
        # the keys
        seen, pump = listen(pyatspi, ["focus:", "object:state-changed:selected"])
        pump(1.0)  # the program learns that someone listens
        key(window, "F1")
        box = wait_for("information box", lambda: [
            c for c in (app.getChildAtIndex(k) for k in range(app.childCount))
            if c is not None and c.name == "Tolva Information"])
        labels = [l.name for l in descendants(box[0], "label")]
        check(any(l.startswith(INFO_START[0]) for l in labels),
              "F1 on the System page shows %r" % labels)
        key(wait_for("information box window", lambda: window_named("^Tolva Information$")),
            "Escape")
        wait_for("information box closed", lambda: not [
            c for c in (app.getChildAtIndex(k) for k in range(app.childCount))
            if c is not None and c.name == "Tolva Information"])
        for combo, to in (("ctrl+Next", 1), ("alt+Next", 2)):
            del seen[:]
            key(window, combo)
            pump(0.5)
            wait_for(combo + " turning to page %d" % (to + 1),
                     lambda: fresh(tabs[to]).getState().contains(pyatspi.STATE_SELECTED))
            pump(0.5)
            check(any(e[0].startswith("focus") and e[1] == TABS[to] and e[2] == "page tab"
                      for e in seen), "%s: no focus on the %s tab told (%r)" % (combo, TABS[to],
                                                                               seen))
    except Failed as e:
        check(False, str(e))
    finally:
        rc, out = end_program(prog, window)
        check(rc == 0, "the program ended with status %s: %s" % (rc, out[-2000:]))


def absent_run(pyatspi, program, extra_env, want_there):
    what = "with " + " ".join("%s=%s" % kv for kv in extra_env.items()) if extra_env \
        else "with IsEnabled false"
    prog = start_program(program, extra_env)
    window = None
    try:
        window = wait_for("program window", program_window, 30)
        if want_there:
            wait_for("program in the accessible desktop " + what, lambda: find_app(pyatspi), 30)
        else:
            time.sleep(2.0)
            check(find_app(pyatspi) is None, "the program is in the accessible desktop " + what)
    except Failed as e:
        check(False, str(e))
    finally:
        rc, out = end_program(prog, window)
        check(rc == 0, "the program ended with status %s %s: %s" % (rc, what, out[-2000:]))


def inside(program, snapshot, work):
    import pyatspi
    loop = mount_loop_drive(work)
    try:
        shown = snapshot_texts(snapshot, work)
        # the session's accessibility bus, as a desktop starts it
        r = a11y("org.a11y.Bus.GetAddress")
        if r.returncode != 0:
            raise Failed("the accessibility bus did not start: " + r.stderr.strip())
        set_enabled(True)
        print("== a desktop session with a screen reader's accessibility bus")
        desktop_run(pyatspi, program, shown, loop)
        set_enabled(False)
        print("== accessibility off")
        absent_run(pyatspi, program, {}, False)
        print("== accessibility off, QT_LINUX_ACCESSIBILITY_ALWAYS_ON set")
        absent_run(pyatspi, program, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}, True)
    except Failed as e:
        check(False, str(e))
    finally:
        if loop:
            subprocess.run(["umount", loop], capture_output=True)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("PASS: the program reads as it shows, its tabs turn its pages, F1 and the page keys "
          "work")
    return 0


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--inside":
        return inside(*sys.argv[2:])
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    return outside(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
