#!/usr/bin/env python3
"""The program's start-up when every processor it may use is busy.

    busy_cpu.py SNAPSHOT

Runs `SNAPSHOT DIR` (the program's own start-up up to the shown window, on
Qt's offscreen platform) twice on one processor: once on its own and once
beside a program that keeps that processor busy at the ordinary priority.
Sharing the processor fairly makes the second run about twice as long; a
start-up that waits for work given a lower priority (a thread that only
runs when nothing else wants the processor) takes many times longer, or
never ends. The check fails when the busy run takes more than
SLOWDOWN_LIMIT times the quiet one (plus a second of slack) or does not end
within TIMEOUT seconds.

As root the program runs as nobody, so that it cannot raise the priority of
its own threads, as an ordinary user cannot.

Exit status 0 = pass, 1 = fail, 77 = skipped (no single processor to pin to,
or nobody cannot be switched to).
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SLOWDOWN_LIMIT = 4.0
SLACK = 1.0  # seconds
TIMEOUT = 60  # seconds


def run(snapshot, env, preexec, out):
    t = time.monotonic()
    try:
        r = subprocess.run([snapshot, out], env=env, preexec_fn=preexec,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, f"did not end within {TIMEOUT} s"
    except OSError as e:
        return None, f"cannot be started: {e}"
    secs = time.monotonic() - t
    if r.returncode != 0:
        return None, f"exit status {r.returncode}:\n{r.stdout[-2000:]}"
    for n in range(1, 5):
        if not os.path.isfile(os.path.join(out, f"page{n}.json")):
            return None, f"page{n}.json was not written"
    return secs, ""


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    snapshot = sys.argv[1]
    if not os.access(snapshot, os.X_OK):
        print(f"skipped: {snapshot} is not built")
        return SKIP
    try:
        cpu = sorted(os.sched_getaffinity(0))[0]
        os.sched_setaffinity(0, {cpu})
    except OSError as e:
        print(f"skipped: cannot pin to one processor: {e}")
        return SKIP

    work = tempfile.mkdtemp(prefix="tolvane-busy.")
    try:
        runtime = os.path.join(work, "run")
        os.mkdir(runtime, 0o700)
        # once to warm the caches, then quiet and busy
        warm, quiet_out, busy_out = outs = [
            os.path.join(work, name) for name in ("warm", "quiet", "busy")]
        for d in outs:
            os.mkdir(d)
        preexec = None
        if os.geteuid() == 0:
            try:
                nobody = pwd.getpwnam("nobody")
            except KeyError:
                print("skipped: there is no user nobody")
                return SKIP
            os.chmod(work, 0o755)
            for d in [runtime] + outs:
                os.chown(d, nobody.pw_uid, nobody.pw_gid)
            # the build tree may lie where nobody cannot go (/root is 0700)
            copy = os.path.join(work, os.path.basename(snapshot))
            shutil.copy2(snapshot, copy)
            os.chmod(copy, 0o755)
            snapshot = copy

            def preexec():
                os.setgroups([])
                os.setgid(nobody.pw_gid)
                os.setuid(nobody.pw_uid)

        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                   HOME=work)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)

        secs, why = run(snapshot, env, preexec, warm)
        if secs is None:
            print(f"FAIL: the program on its own: {why}")
            return 1
        quiet, why = run(snapshot, env, preexec, quiet_out)
        if quiet is None:
            print(f"FAIL: the program on its own: {why}")
            return 1
        hog = subprocess.Popen([sys.executable, "-c", "while True: pass"])
        try:
            time.sleep(0.2)
            busy, why = run(snapshot, env, preexec, busy_out)
        finally:
            hog.kill()
            hog.wait()
        if busy is None:
            print(f"FAIL: the program beside a busy processor: {why}")
            return 1
        bound = SLOWDOWN_LIMIT * quiet + SLACK
        print(f"on one processor: {quiet:.2f} s on its own, {busy:.2f} s beside a busy "
              f"program (bound {bound:.2f} s)")
        if busy > bound:
            print("FAIL: the start-up waits for work that gets no processor time")
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
