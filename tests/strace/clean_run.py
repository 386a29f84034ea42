#!/usr/bin/env python3
"""Runs the program under `strace -f` on a private Xvfb display, from start-up
to a Cancel (Esc on the first page), and checks what it did to the system.

    clean_run.py PROGRAM

The program passes when, over all its processes and threads:
  - no path is opened for writing (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC,
    O_APPEND; creat) except the character devices a GUI process may
    legitimately write: /dev/null, /dev/tty*, /dev/pts/N, /dev/dri/*;
  - no file name is created, linked, renamed or removed (mkdir, mknod,
    link, symlink, rename, unlink, rmdir, truncate);
  - no other program is executed (no execve after the one that starts it);
    a fork without exec, e.g. a short-lived helper, is fine;
  - the only sockets are AF_UNIX ones, connected to the display's socket
    /tmp/.X11-unix/XN (abstract @/tmp/.X11-unix/XN or the file) and, where
    the session has them, to its message bus and to the accessibility bus
    that bus names; no bind, no listen, no other address family (no
    AF_INET, AF_INET6, AF_NETLINK);
  - it exits with status 0 within EXIT_BOUND seconds of the Cancel.
memfd_create is allowed: it names no file (the X shared-memory extension
passes such descriptors to the server). So is Qt's mkdir of the runtime
directory $XDG_RUNTIME_DIR when it fails with EEXIST: a session always has
that directory, and the failing call creates nothing. Other attempts count
even when they fail: a write that failed here would succeed elsewhere.

It runs once for each session of CASES: without a session bus, where
asking one would make libdbus start dbus-launch (also with accessibility
forced on, and with an address that names only that launcher); with a
session bus address nobody answers at; and with a session bus of its own
(dbus-daemon), first with the accessibility bus off, then with it off and
the bus named by no address but found in the runtime directory, then on
(the bus launcher of at-spi2-core running, org.a11y.Status IsEnabled
true), as a desktop has it while a screen reader runs; where there is a
bus, the program must have asked it. The bus and its helpers run
outside the trace, with a home and a runtime directory of their own.
Offending strace lines are printed; the trace of a failed run is kept.
Exit status 0 = pass, 1 = fail, 77 = skipped (strace, Xvfb or xdotool
missing, or the program not built); the runs with a bus of their own are
left out, and say so, without dbus-daemon or at-spi2-core.
"""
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
MAP_BOUND = 60  # seconds from start to a mapped window (strace is slow)
EXIT_BOUND = 20  # seconds from the Cancel to the program's exit
MAX_SHOWN = 25  # offending calls printed per run

TRACED = ",".join([
    "open", "openat", "openat2", "creat",
    "mkdir", "mkdirat", "mknod", "mknodat",
    "link", "linkat", "symlink", "symlinkat",
    "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir",
    "truncate",
    "execve", "execveat",
    "socket", "connect", "bind", "listen",
    "memfd_create",
])

WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b")
WRITABLE_DEVICES = re.compile(r"^/dev/(null|tty\d*|pts/\d+|dri/[A-Za-z0-9_-]+)$")
CREATING_CALLS = {
    "creat", "mkdir", "mkdirat", "mknod", "mknodat", "link", "linkat",
    "symlink", "symlinkat", "rename", "renameat", "renameat2", "unlink",
    "unlinkat", "rmdir", "truncate",
}

# 1234  openat(AT_FDCWD, "/etc/fonts/fonts.conf", O_RDONLY|O_CLOEXEC) = 3
CALL = re.compile(r"^(?P<pid>\d+)\s+(?P<name>\w+)\((?P<args>.*)$")
UNFINISHED = re.compile(r"^(?P<pid>\d+)\s+(?P<head>.*) <unfinished \.\.\.>$")
RESUMED = re.compile(r"^(?P<pid>\d+)\s+<\.\.\. \w+ resumed>(?P<tail>.*)$")
FIRST_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def join_lines(text):
    """Whole calls, one per entry: the halves of a call that another thread
    interrupted (<unfinished ...> / <... resumed>) are put back together."""
    pending = {}
    calls = []
    for line in text.splitlines():
        m = UNFINISHED.match(line)
        if m:
            pending[m.group("pid")] = m.group("pid") + " " + m.group("head")
            continue
        m = RESUMED.match(line)
        if m:
            head = pending.pop(m.group("pid"), m.group("pid") + " ?(")
            calls.append(head + m.group("tail"))
            continue
        calls.append(line)
    calls.extend(pending.values())  # calls a process never came back from
    return calls


def display_socket(display):
    return re.compile(r'sun_path=@?"/tmp/\.X11-unix/X%d"' % display)


def check(calls, display, runtime, bus_sockets=()):
    """The offending calls, each with why. bus_sockets: the paths of the
    message buses the program may connect to."""
    bad = []
    x_socket = display_socket(display)
    bus = re.compile("|".join(r'sun_path="%s"' % re.escape(b) for b in bus_sockets) or "(?!)")
    execs = 0
    for line in calls:
        m = CALL.match(line)
        if not m:
            continue
        name, args = m.group("name"), m.group("args")
        path_m = FIRST_STRING.search(args)
        path = path_m.group(1) if path_m else ""
        if name in ("open", "openat", "openat2"):
            flags = args[path_m.end():] if path_m else args
            if WRITE_FLAGS.search(flags) and not WRITABLE_DEVICES.match(path):
                bad.append(("opened for writing", line))
        elif name in ("mkdir", "mkdirat") and path == runtime and "= -1 EEXIST" in line:
            pass
        elif name in CREATING_CALLS:
            bad.append(("creates or removes a file name", line))
        elif name in ("execve", "execveat"):
            execs += 1
            if execs > 1:
                bad.append(("executes another program", line))
        elif name == "socket":
            if not re.match(r"\s*AF_(UNIX|LOCAL)\b", args):
                bad.append(("socket other than AF_UNIX", line))
        elif name == "connect":
            if not x_socket.search(args) and not bus.search(args):
                bad.append(("connects elsewhere than the display", line))
        elif name in ("bind", "listen"):
            bad.append(("binds or listens", line))
    return bad


def start_xvfb(work):
    """A private Xvfb on a free display, no TCP. Returns (process, N)."""
    server, number = start_private_xvfb(os.path.join(work, "xvfb.log"))
    if server is None:
        skip("Xvfb did not start")
    return server, number


def visible_window(env):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "."],
                         env=env, capture_output=True, text=True)
    ids = out.stdout.split()
    return ids[0] if ids else None


# The sessions a run is made in: what the environment holds, and whether
# a message bus of the run's own answers (with the accessibility bus on or
# off).
CASES = [
    ("without a session bus", {}, None),
    ("without a session bus, accessibility forced on",
     {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}, None),
    ("with a bus address that only starts a launcher",
     {"DBUS_SESSION_BUS_ADDRESS": "autolaunch:"}, None),
    ("with a session bus address nobody answers at", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=%(runtime)s/bus"}, None),
    ("with a session bus, accessibility off", {}, "off"),
    ("with the session bus in the runtime directory, no address", {}, "runtime"),
    ("with a session bus and a screen reader's accessibility bus", {}, "on"),
]


def dbus(address, *args):
    return subprocess.run(["dbus-send", "--bus=" + address, "--print-reply",
                           "--dest=org.a11y.Bus", "/org/a11y/bus"] + list(args),
                          capture_output=True, text=True, timeout=20)


def start_bus(work, display, a11y, runtime):
    """A session bus of the run's own, outside the trace, its socket where
    the bus library looks without an address ("runtime": the program's
    runtime directory) or elsewhere. Returns (process, its socket, the
    accessibility bus's socket or None), or a reason to leave the run out."""
    if shutil.which("dbus-daemon") is None or shutil.which("dbus-send") is None:
        return "dbus-daemon is not installed"
    if a11y == "on" and not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return "at-spi2-core is not installed"
    root = os.path.join(work, "bus")
    for d in ("", "home", "runtime"):
        os.mkdir(os.path.join(root, d), 0o700)
    sock = os.path.join(runtime, "bus") if a11y == "runtime" else os.path.join(root, "socket")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": ":%d" % display,
           "HOME": os.path.join(root, "home"), "XDG_RUNTIME_DIR": os.path.join(root, "runtime")}
    daemon = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + sock,
         "--print-address"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        start_new_session=True)
    address = daemon.stdout.readline().decode().strip()
    if not address:
        daemon.kill()
        return "dbus-daemon did not start"
    a11y_sock = None
    if a11y == "on":
        out = dbus(address, "org.a11y.Bus.GetAddress")
        m = re.search(r'string "unix:path=([^,"]+)', out.stdout)
        ok = m and dbus(address, "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                        "string:IsEnabled", "variant:boolean:true").returncode == 0
        if not ok:
            stop_bus(daemon)
            return "the accessibility bus did not start: " + out.stderr.strip()
        a11y_sock = m.group(1)
    return daemon, sock, a11y_sock


def stop_bus(daemon):
    """The bus and the helpers it started (its own process group)."""
    try:
        os.killpg(daemon.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        daemon.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(daemon.pid, signal.SIGKILL)
        daemon.wait()


def run_once(program, work, case):
    """One traced run from start-up to the Cancel. Returns the failures, or
    a string: why the run was left out."""
    _, extra, bus = case
    home = os.path.join(work, "home")
    runtime = os.path.join(work, "runtime")
    os.mkdir(home)
    os.mkdir(runtime, 0o700)
    trace = os.path.join(work, "trace.txt")
    xvfb, display = start_xvfb(work)

    # What a login session on a plain desktop gives a program: a display,
    # a home and a runtime directory of its own, and a session bus or not.
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "DISPLAY": ":%d" % display,
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,
        "QT_QPA_PLATFORM": "xcb",
        "LANG": "C.UTF-8",
    }
    for name, value in extra.items():
        env[name] = value % {"runtime": runtime}
    bus_sockets = [m.group(1) for m in re.finditer(r"unix:path=([^,;]+)", env.get(
        "DBUS_SESSION_BUS_ADDRESS", ""))]
    daemon = None
    if bus:
        started = start_bus(work, display, bus, runtime)
        if isinstance(started, str):
            xvfb.terminate()
            xvfb.wait()
            return started
        daemon, sock, a11y_sock = started
        if bus != "runtime":
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + sock
        bus_sockets = [sock] + ([a11y_sock] if a11y_sock else [])
    # LeakSanitizer cannot stop the world under ptrace; the other checks of
    # a sanitizer build keep working.
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"

    failures = []
    prog = subprocess.Popen(
        ["strace", "-f", "-s", "4096", "-o", trace, "-e", "trace=" + TRACED, program],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        window = None
        deadline = time.time() + MAP_BOUND
        while window is None and time.time() < deadline and prog.poll() is None:
            time.sleep(0.5)
            window = visible_window(env)
        if window is None:
            failures.append("no window was mapped within %d s" % MAP_BOUND)
            prog.kill()
        else:
            time.sleep(1.0)  # let the first paint settle
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env,
                           capture_output=True, timeout=10)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], env=env,
                           capture_output=True, timeout=10)
        try:
            output, _ = prog.communicate(timeout=EXIT_BOUND)
        except subprocess.TimeoutExpired:
            failures.append("the program did not end within %d s of the Cancel" % EXIT_BOUND)
            os.kill(prog.pid, signal.SIGKILL)
            output, _ = prog.communicate()
        if window is not None and prog.returncode != 0 and not failures:
            failures.append("the program exited with status %d" % prog.returncode)
    finally:
        if daemon:
            stop_bus(daemon)
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()

    with open(trace, errors="replace") as f:
        calls = join_lines(f.read())
    bad = check(calls, display, runtime, bus_sockets)
    for why, line in bad[:MAX_SHOWN]:
        failures.append("%s: %s" % (why, line))
    if len(bad) > MAX_SHOWN:
        failures.append("... and %d more offending calls" % (len(bad) - MAX_SHOWN))
    for d in (home, runtime):
        left = sorted(set(os.listdir(d)) - ({"bus"} if bus == "runtime" else set()))
        if left:
            failures.append("%s is no longer empty: %s" % (d, " ".join(left)))
    # where there is a session bus, the program asks it
    if bus and not any("connect(" in line and bus_sockets[0] in line for line in calls):
        failures.append("the program never asked the session bus")
    if bus == "on" and not any(bus_sockets[1] in line for line in calls):
        failures.append("the program never joined the accessibility bus")

    print("%d traced calls, display :%d, trace in %s" % (len(calls), display, trace))
    if output:
        sys.stdout.write(output.decode(errors="replace")[-4000:])
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    for tool in ("strace", "Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    if not os.access(program, os.X_OK):
        skip(program + " is not built")

    failed = False
    for case in CASES:
        what = case[0]
        print("== " + what)
        work = tempfile.mkdtemp(prefix="tolvane-strace-")
        failures = run_once(program, work, case)
        if isinstance(failures, str):
            print("LEFT OUT: " + failures)
            shutil.rmtree(work, ignore_errors=True)
        elif failures:
            failed = True
            print("FAIL (%s); the trace is kept" % what)
            for f in failures:
                print("  " + f)
        else:
            talked = "the display" if not case[2] and "unix:" not in str(case[1]) else \
                "the display and the session's buses"
            print("PASS: wrote nothing, created nothing, ran nothing, spoke only to " + talked)
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
