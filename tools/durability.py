#!/usr/bin/env python3
"""Durability trials of the journal: the editor is killed with SIGKILL while
keys are typed into a file, started again, the file recovered with
recover-file and saved. Each trial checks that the saved file is the old
file with a prefix of the typed text before it (never anything else), and
that the work lost is within the bound: at most 300 keystrokes of what the
editor had shown before the kill, nothing at all when it had been waiting
for keys a while.

    python3 tools/durability.py [--qe build/qe] [--trials 40] [--seed 1]

Needs tmux. Prints one line per trial and the figures at the end; the exit
status is 1 when a trial broke the bound.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BOUND_KEYS = 300
BASE = {
    "euc": "\xa4\xa2\xa4\xa4\xa4\xa6 base line one\nsecond line\n".encode("latin-1"),
    "sjis": "\x82\xa0\x82\xa2\x82\xa4 base line one\nsecond line\n".encode("latin-1"),
}


class Tmux:
    def __init__(self, directory, command, socket):
        self.socket = os.path.join(directory, socket)
        env = dict(os.environ, TERM="xterm")
        env.pop("TERMCAP", None)
        env.pop("TMUX", None)
        self.env = env
        self.run("new-session", "-d", "-x", "80", "-y", "24", "-c", directory, "exec " + command)

    def run(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, *args], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def keys(self, text):
        self.run("send-keys", "-l", text)

    def key(self, name):
        self.run("send-keys", name)

    def screen(self):
        return self.run("capture-pane", "-p")

    def pid(self):
        return int(self.run("display-message", "-p", "#{pane_pid}").strip())

    def wait_for(self, pattern, timeout=10.0):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            s = self.screen()
            if re.search(pattern, s):
                return s
            time.sleep(0.02)
        raise RuntimeError("timed out waiting for %r; screen:\n%s" % (pattern, self.screen()))

    def wait_gone(self, timeout=5.0):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            if subprocess.run(["tmux", "-S", self.socket, "has-session"], env=self.env,
                              capture_output=True).returncode != 0:
                return
            time.sleep(0.02)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.env, capture_output=True)


def typed_text(n):
    """n keys of unique words, a line break now and then: a prefix of it tells
    exactly how many keys reached the file."""
    out = []
    i = 0
    while len("".join(out)) < n:
        out.append("w%05d" % i + ("\r" if i % 7 == 6 else " "))
        i += 1
    return "".join(out)[:n]


def shown_keys(screen, text):
    """How many of the typed keys the screen shows (the last whole word on it)."""
    words = re.findall(r"w\d{5}", screen)
    if not words:
        return 0
    last = max(int(w[1:]) for w in words)
    return text.index("w%05d" % last) + 6


def trial(qe, rng, number, code):
    d = tempfile.mkdtemp(prefix="qe-durability.")
    try:
        name = code + ".txt"
        path = os.path.join(d, name)
        with open(path, "wb") as f:
            f.write(BASE[code])
        total = rng.randrange(50, 2500)
        text = typed_text(total)
        t = Tmux(d, "%s %s" % (qe, name), "typing.sock")
        try:
            t.wait_for("Qe: " + re.escape(name))
            pid = t.pid()
            # Sent in pieces; the kill comes while typing or a little after.
            kill_at = rng.randrange(10, total + 200)
            sent = 0
            while sent < min(kill_at, total):
                piece = text[sent:sent + rng.randrange(1, 40)]
                t.keys(piece)
                sent += len(piece)
            waited = 0.0
            if kill_at >= total:
                waited = rng.choice([0.0, 0.05, 0.3])
                time.sleep(waited)
            shown = shown_keys(t.screen(), text)
            os.kill(pid, signal.SIGKILL)
        finally:
            t.close()
        journal = os.path.join(d, "." + name + ".qe-journal")
        had_journal = os.path.exists(journal)
        t = Tmux(d, "%s %s" % (qe, name), "recovery.sock")
        try:
            t.wait_for("Qe: " + re.escape(name))
            if had_journal:
                t.key("M-x")
                t.keys("recover-file")
                t.key("Enter")
                t.wait_for(r"Recovered|No changes|cannot be read")
                t.key("C-x")
                t.key("C-s")
                t.wait_for(r"Wrote|No changes need")
            t.key("C-x")
            t.key("C-c")
            t.wait_gone()
        finally:
            t.close()
        with open(path, "rb") as f:
            saved = f.read()
        typed_part = saved[:len(saved) - len(BASE[code])] if saved.endswith(BASE[code]) else None
        expected_text = text.replace("\r", "\n").encode("latin-1")
        whole = typed_part is not None and expected_text.startswith(typed_part)
        recovered = len(typed_part) if whole else -1
        lost = shown - recovered
        ok = whole and lost <= BOUND_KEYS and (waited < 0.3 or recovered >= shown)
        print("trial %3d %-4s typed %4d sent %4d shown %4d recovered %4d lost %4d %s%s" % (
            number, code, total, sent, shown, recovered, max(lost, 0), "ok" if ok else "FAILED",
            " (after %.2f s idle)" % waited if waited else ""))
        return ok, max(lost, 0), recovered >= shown
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--qe", default="build/qe")
    p.add_argument("--trials", type=int, default=40)
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    if not shutil.which("tmux"):
        print("tmux is needed")
        return 2
    qe = os.path.abspath(a.qe)
    rng = random.Random(a.seed)
    results = [trial(qe, rng, i + 1, "euc" if i % 2 == 0 else "sjis") for i in range(a.trials)]
    failed = sum(1 for ok, _, _ in results if not ok)
    losses = [lost for _, lost, _ in results]
    exact = sum(1 for _, _, e in results if e)
    print("\n%d trials: %d within the bound, %d broke it; nothing shown lost in %d; "
          "most keys lost %d, mean %.1f" % (len(results), len(results) - failed, failed, exact,
                                           max(losses), sum(losses) / len(losses)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
