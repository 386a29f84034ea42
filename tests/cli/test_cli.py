#!/usr/bin/env python3
"""The program's command line and its copy, on this machine.

    test_cli.py TOLVANE TOLVANE_SNAPSHOT

Checks, with and without a display:
  - --help and --version print to standard output and end with 0, the
    usage of an option not understood goes to standard error with 2;
  - --text and --json print the four pages (the JSON parses) and end
    with 0, without a display, talking to nobody and starting nothing
    (strace, where it is installed);
  - --text shows the values the window shows (tolvane-snapshot's capture
    of the same machine), field by field where a value cannot change
    between two runs;
  - on a private Xvfb, Ctrl+Ins on the Local drives page and Ctrl+C on
    the System page put those pages' text on the clipboard, which another
    program (xclip) reads while the program runs.
Exit status 0 = pass, 1 = fail; the window part is skipped with a message
where Xvfb, xdotool or xclip is missing.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing is written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import start_xvfb  # noqa: E402

TOLVANE, SNAPSHOT = sys.argv[1], sys.argv[2]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(args, env_changes=None, timeout=60):
    env = dict(os.environ)
    for k, v in (env_changes or {}).items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    return subprocess.run([TOLVANE] + args, env=env, capture_output=True, text=True,
                          timeout=timeout)


NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None}
BAD_DISPLAY = {"DISPLAY": ":9999", "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None}

# ---- the options ------------------------------------------------------------
for name, env in (("without a display", NO_DISPLAY), ("with a display that cannot be opened",
                                                      BAD_DISPLAY)):
    r = run(["--help"], env)
    check(r.returncode == 0 and r.stdout.startswith("usage: tolvane") and r.stderr == "",
          f"--help {name}: {r.returncode} {r.stdout!r} {r.stderr!r}")
    r = run(["--version"], env)
    check(r.returncode == 0 and r.stdout == "tolvane 1.00\n" and r.stderr == "",
          f"--version {name}: {r.returncode} {r.stdout!r} {r.stderr!r}")
    for bad in (["--frobnicate"], ["-x"], ["--text", "--json"], ["text"]):
        r = run(bad, env)
        check(r.returncode == 2 and r.stdout == "" and r.stderr.startswith("usage: tolvane"),
              f"{bad} {name}: {r.returncode} {r.stdout!r} {r.stderr!r}")
    r = run(["--text"], env)
    check(r.returncode == 0 and r.stderr == "" and r.stdout.startswith("System\n\nOS/2 Version: "),
          f"--text {name}: {r.returncode} {r.stderr!r} {r.stdout[:80]!r}")
    for title in ("\nMemory & Process\n", "\nLocal drives\n", "\nRemote drives\n"):
        check(title in r.stdout, f"--text {name} has no {title.strip()!r} page")
    r = run(["--json"], env)
    try:
        doc = json.loads(r.stdout)
        check([p["title"] for p in doc["pages"]] ==
              ["System", "Memory & Process", "Local drives", "Remote drives"],
              f"--json {name}: pages {[p.get('title') for p in doc['pages']]}")
    except ValueError as e:
        check(False, f"--json {name} does not parse: {e}: {r.stdout[:200]!r}")
    check(r.returncode == 0 and r.stderr == "", f"--json {name}: {r.returncode} {r.stderr!r}")
r = run([], NO_DISPLAY)
check(r.returncode == 1 and "no display" in r.stderr and r.stdout == "",
      f"no option without a display: {r.returncode} {r.stdout!r} {r.stderr!r}")

# ---- a report talks to nobody and starts nothing -------------------------------
strace = shutil.which("strace")
if strace:
    with tempfile.TemporaryDirectory() as d:
        trace = os.path.join(d, "trace")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        subprocess.run([strace, "-f", "-qq", "-o", trace, "-e",
                        "trace=socket,connect,execve,execveat", TOLVANE, "--text"],
                       env=env, capture_output=True, timeout=60)
        lines = open(trace).read().splitlines()
        calls = [l for l in lines if " socket(" in l or " connect(" in l or "execve" in l]
        check(len(calls) == 1 and "execve(" in calls[0] and TOLVANE in calls[0],
              "--text made these calls: " + "; ".join(calls[:10]))
else:
    print("strace is not installed: what --text starts is not checked")

# ---- the report shows what the window shows -------------------------------------
with tempfile.TemporaryDirectory() as d:
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    snap = subprocess.run([SNAPSHOT, d], env=env, capture_output=True, text=True, timeout=120)
    report = json.loads(run(["--json"], NO_DISPLAY).stdout)
    check(snap.returncode == 0, f"tolvane-snapshot failed: {snap.stderr}")
    if snap.returncode == 0:
        shown = {}
        for n in range(1, 5):
            with open(os.path.join(d, f"page{n}.json")) as f:
                for c in json.load(f)["controls"]:
                    shown[c["id"]] = c["text"].strip()

        def field(page, label):
            for f in report["pages"][page - 1]["fields"]:
                if f["label"] == label:
                    return f
            return {}

        def as_text(v):
            return ("%g" % v) if isinstance(v, float) else str(v)

        for cid, label in ((1005, "OS/2 Version"), (1007, "CSD level"), (1009, "Kernel"),
                           (1014, "Start-up drive"), (1017, "Co-processor"),
                           (1021, "Floppy drives"), (1024, "Machine ID")):
            check(as_text(field(1, label).get("value")) == shown.get(cid),
                  f"{label}: report {field(1, label)} window {shown.get(cid)!r}")
        for cid, label in ((2009, "Priority variation"), (2011, "Timeslice length")):
            check(as_text(field(2, label).get("value")) == shown.get(cid),
                  f"{label}: report {field(2, label)} window {shown.get(cid)!r}")
        check(field(2, "Page size") == {"label": "Page size", "value": float(
            shown[2019].split()[0]), "unit": "KB"}, f"page size {field(2, 'Page size')}")
        for page, base in ((3, 3100), (4, 4100)):
            drives = report["pages"][page - 1]["drives"]
            for i, drive in enumerate(drives):
                r = i + 1
                check(drive["Drive"] == shown.get(base + r), f"page {page} row {r} drive")
                check(drive["Label"] == shown.get(base + 100 + r), f"page {page} row {r} label")
                check(drive["FSD"] == shown.get(base + 200 + r), f"page {page} row {r} driver")
                total = shown.get(base + 300 + r)
                check(as_text(drive["Total KB"]) == total, f"page {page} row {r} total {total}")

# ---- the copy on a real display -------------------------------------------------
missing = [t for t in ("Xvfb", "xdotool", "xclip") if not shutil.which(t)]
if missing:
    print("the copy is not checked: missing " + ", ".join(missing))
else:
    with tempfile.TemporaryDirectory() as d:
        runtime = os.path.join(d, "run")
        os.mkdir(runtime, 0o700)
        xvfb, n = start_xvfb(os.path.join(d, "xvfb.log"))
        check(xvfb is not None, "Xvfb did not start")
        env = dict(os.environ, DISPLAY=f":{n}", XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        prog = None
        try:
            prog = subprocess.Popen([TOLVANE], env=env) if xvfb else None
            check(prog is not None, "the program was not started")
            wid = ""
            for _ in range(100 if prog else 0):
                wid = subprocess.run(["xdotool", "search", "--pid", str(prog.pid)], env=env,
                                     capture_output=True, text=True).stdout.split()
                if wid:
                    break
                time.sleep(0.1)
            check(bool(wid) or prog is None, "the window did not show")
            text = run(["--text"], NO_DISPLAY).stdout

            def paste():
                return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=env,
                                      capture_output=True, text=True, timeout=10).stdout

            def xkey(*keys):
                subprocess.run(["xdotool", "key", "--window", wid[0]] + list(keys), env=env)
                time.sleep(0.5)

            if wid:
                xkey("alt+l", "ctrl+Insert")
                local = paste()
                check(local.startswith("Local drives\n\nDrive / Label"),
                      f"Ctrl+Ins on the Local page copied {local!r}")
                # the rows name the same drives as the report does
                want = [l.split()[0] for l in text.split("Local drives\n\n")[1].split(
                    "\n\nRemote")[0].splitlines()[1:] if l and l[0].isalpha()]
                got = [l.split()[0] for l in local.splitlines()[3:] if l and l[0].isalpha()]
                check(got == want and got, f"copied drives {got}, reported {want}")
                xkey("alt+s", "ctrl+c")
                system = paste()
                check(system.startswith("System\n\nOS/2 Version: ") and
                      system.splitlines()[2] == text.splitlines()[2],
                      f"Ctrl+C on the System page copied {system!r}")
        finally:
            if prog:
                prog.terminate()
                try:
                    prog.wait(10)
                except subprocess.TimeoutExpired:
                    prog.kill()
            if xvfb:
                xvfb.terminate()
                xvfb.wait()

print("PASS" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
