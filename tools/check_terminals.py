#!/usr/bin/env python3
"""Starts the editor once as every terminal the terminfo database lists
(`toe -a`) and checks that it either runs (draws its screen and leaves on
C-x C-c with status 0) or refuses the terminal with a message and status 1;
never a signal, another status or a hang. Not part of `make check`: it takes
a few minutes.

    tools/check_terminals.py [--size ROWSxCOLS] [build/qe] [names...]

With --size the pseudo-terminal reports that window size; without, none
(the description's own size is used).

Prints one line per terminal that fails and a summary; exits 1 if any fails.
"""
import fcntl
import multiprocessing
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import time

ARGS = sys.argv[1:]
SIZE = None
if len(ARGS) >= 2 and ARGS[0] == "--size":
    SIZE = tuple(int(n) for n in ARGS[1].split("x"))
    ARGS = ARGS[2:]
QE = os.path.abspath(ARGS[0] if ARGS else "build/qe")
WAIT = 5.0  # seconds for drawing, and again for leaving


def read_for(fd, seconds, until=None):
    """Output of the child for at most `seconds`, or until `until` is in it."""
    out = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if not r:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        if until and until in out:
            break
    return out


def check(name):
    env = {k: v for k, v in os.environ.items() if k not in ("TERMCAP", "LINES", "COLUMNS", "TMUX")}
    env["TERM"] = name
    env["LANG"] = "C"
    pid, fd = pty.fork()
    if pid == 0:
        if SIZE:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", SIZE[0], SIZE[1], 0, 0))
        os.execve(QE, [QE], env)
    out = read_for(fd, WAIT, b"*scratch*")
    drew = b"*scratch*" in out
    if drew:
        os.write(fd, b"\x18\x03")  # C-x C-c
    status = None
    end = time.monotonic() + WAIT
    while time.monotonic() < end:
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
            break
        out += read_for(fd, 0.05)
    try:
        os.close(fd)
    except OSError:
        pass
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        return name, "hang" if drew else "hang before drawing", out
    if os.WIFSIGNALED(status):
        return name, "signal %d" % os.WTERMSIG(status), out
    code = os.WEXITSTATUS(status)
    if drew and code == 0:
        return name, "ran", out
    if not drew and code == 1 and out.strip():
        return name, "refused", out
    return name, "status %d%s" % (code, "" if drew else " without drawing"), out


def main():
    names = ARGS[1:]
    if not names:
        listing = subprocess.run(["toe", "-a"], capture_output=True, text=True, errors="replace").stdout
        names = sorted({line.split()[0] for line in listing.splitlines() if line.strip()})
    with multiprocessing.Pool(4) as pool:
        results = pool.map(check, names)
    counts = {}
    messages = {}
    failed = 0
    for name, verdict, out in results:
        counts[verdict] = counts.get(verdict, 0) + 1
        if verdict == "refused":
            text = out.decode("latin-1").strip().splitlines()[-1]
            messages[text] = messages.get(text, 0) + 1
        elif verdict != "ran":
            failed += 1
            print("FAIL %-24s %s: %r" % (name, verdict, out[-200:]))
    print("%d terminals: %s" % (len(names), ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
    for text, n in sorted(messages.items(), key=lambda kv: -kv[1]):
        print("  refused %4d: %s" % (n, text))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
