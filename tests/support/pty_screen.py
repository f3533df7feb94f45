#!/usr/bin/python3
"""Runs a program in a pseudo terminal of a given size and reads its screen
through pyte's terminal emulator, following a list of steps:

  wait=TEXT     until the screen shows TEXT (at most 30 s)
  keys=TEXT     types TEXT (Python escapes: \\x1b is Esc)
  snap          prints the screen as it is now (after a wait: as the text
                appeared)
  signal=NAME   sends the signal (SEGV, TERM, ...) to the program
  end           waits for the program's end (at most 120 s), prints how it ended
  stty          prints `stty -a` of the terminal

Output blocks start with "=== screen", "=== exit N", "=== signal N",
"=== stty" or "=== timeout TEXT" (a wait or end that ran out: the screen
follows, and the program is stopped). The program starts with TERM and
LANG taken only from --env, so that no setting of the caller leaks in.

usage: pty_screen.py --size 80x25 [--env NAME=VALUE]... [--cwd DIR]
                     [--eight-bit] [--step STEP]... -- program [args...]
"""

import argparse
import codecs
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import termios
import time

import pyte

WAIT_S = 30
END_S = 120


class Screen(pyte.Screen):
    """pyte's screen with xterm's REP (CSI n b: the last character again),
    which curses uses for runs of one character."""

    last = " "

    def draw(self, data):
        super().draw(data)
        if data:
            self.last = data[-1]

    def repeat_last(self, count=1, *args, **kwargs):
        super().draw(self.last * max(count, 1))


class ByteStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last")
    events = pyte.ByteStream.events | {"repeat_last"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", default="80x25")
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--cwd")
    parser.add_argument("--eight-bit", action="store_true",
                        help="a terminal not in UTF-8 mode: bytes as Latin-1, character set switches honoured")
    parser.add_argument("--step", action="append", default=[])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    cols, rows = (int(n) for n in args.size.split("x"))

    env = {k: v for k, v in os.environ.items()
           if k not in ("TERM", "LANG", "LANGUAGE", "COLUMNS", "LINES") and not k.startswith("LC_")}
    for item in args.env:
        name, _, value = item.partition("=")
        env[name] = value

    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def become_session_leader():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env, cwd=args.cwd,
                             preexec_fn=become_session_leader, close_fds=True)

    screen = Screen(cols, rows)
    stream = ByteStream(screen)
    if args.eight_bit:
        stream.use_utf8 = False
    open_pty = [True]

    def pump(seconds, until=None):
        """Feeds the emulator what the program wrote within the time, or
        until the screen shows the text (checked after every piece, so that
        a picture shown only briefly is seen)."""
        deadline = time.monotonic() + seconds
        while open_pty[0]:
            if until is not None and until in shown():
                return
            left = deadline - time.monotonic()
            ready, _, _ = select.select([master], [], [], max(0.0, left))
            if not ready:
                return
            try:
                data = os.read(master, 512)
            except OSError:
                data = b""
            if not data:
                open_pty[0] = False
                return
            stream.feed(data)

    def shown():
        return "\n".join(line.rstrip() for line in screen.display)

    def snap(title="screen"):
        print("=== " + title)
        print(shown())
        sys.stdout.flush()

    def stop(reason):
        snap("timeout " + reason)
        if child.poll() is None:
            os.kill(child.pid, signal.SIGKILL)
            child.wait()
        sys.exit(3)

    for step in args.step:
        kind, _, value = step.partition("=")
        if kind == "wait":
            deadline = time.monotonic() + WAIT_S
            while value not in shown():
                if time.monotonic() > deadline or not open_pty[0]:
                    stop(value)
                pump(0.05, until=value)
        elif kind == "keys":
            os.write(master, codecs.decode(value, "unicode_escape").encode("latin-1"))
        elif kind == "snap":
            snap()
        elif kind == "signal":
            os.kill(child.pid, getattr(signal, "SIG" + value))
        elif kind == "end":
            deadline = time.monotonic() + END_S
            while child.poll() is None:
                if time.monotonic() > deadline:
                    stop("end")
                pump(0.05)
            pump(0.2)
            code = child.returncode
            print("=== exit %d" % code if code >= 0 else "=== signal %d" % -code)
        elif kind == "stty":
            out = subprocess.run(["stty", "-a"], stdin=slave, capture_output=True, text=True)
            print("=== stty")
            print(out.stdout + out.stderr)
        else:
            sys.exit("unknown step " + step)
        sys.stdout.flush()

    if child.poll() is None:
        os.kill(child.pid, signal.SIGKILL)
        child.wait()
        print("=== killed")


if __name__ == "__main__":
    main()
