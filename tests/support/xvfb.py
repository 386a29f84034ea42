"""A private X server for the tests that run the real program on a display.

    from xvfb import start_xvfb
    server, number = start_xvfb(log_path)   # (None, None) when it does not start

The server takes the first free display number itself (-displayfd) and
listens on no TCP port; its messages go to log_path.
"""
import os
import subprocess
import time


def start_xvfb(log_path):
    rd, wr = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(wr), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
        pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=open(log_path, "w"))
    os.close(wr)
    number = b""
    deadline = time.time() + 20
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(rd, 16)
        if not chunk:
            break
        number += chunk
    os.close(rd)
    if not number.strip().isdigit():
        xvfb.kill()
        xvfb.wait()
        return None, None
    return xvfb, int(number)
