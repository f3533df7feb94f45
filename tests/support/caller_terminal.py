#!/usr/bin/python3
"""The caller's side of the checker's caller link: a terminal emulator
(pyte) decoding code page 437 on the far end of a pseudo terminal or a
socket, while the checker runs headless with MRV_COM1 naming the line.

  --link pty      MRV_COM1 = the pty's slave path (a virtual COM port)
  --link socket   MRV_COM1 = fd:N, N one end of a socket pair (a BBS's
                  connection handed to a door)
  --link stdio    the pty's slave as the checker's standard input and output
                  and controlling terminal (a door on a Linux BBS), MRV_COM1=stdio
  --answer        the terminal answers the cursor position request
  --drop-on TEXT  the caller hangs up (closes its end) once the screen shows TEXT
  --no-read       the caller never reads (its socket buffer set small)

Prints blocks: "=== screen" (each time the checker clears the caller's
screen, the picture before it, and the picture at the end), "=== attrs"
(after each screen: per cell the PC attribute as two hex digits), then
"=== bytes N", "=== eof" when the caller's end read end-of-file, and
"=== exit N" (or "=== timeout").

usage: caller_terminal.py --link KIND [--answer] [--drop-on TEXT] [--no-read]
                          [--env NAME=VALUE]... [--cwd DIR] -- program [args...]
"""

import argparse
import fcntl
import os
import select
import socket
import subprocess
import sys
import termios
import time

import pyte

END_S = 120
# pyte's colour names for the ANSI colours, as PC colour indexes.
PC_COLOUR = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5, "brown": 6, "white": 7}


class Terminal(pyte.Screen):
    answer = False
    reply = None

    def write_process_input(self, data):
        if self.answer and self.reply:
            self.reply(data.encode("ascii"))


def attribute(char):
    fg = PC_COLOUR.get(char.fg, 7)
    bg = PC_COLOUR.get(char.bg, 0)
    return fg | (8 if char.bold else 0) | (bg << 4) | (0x80 if getattr(char, "blink", False) else 0)


def dump(screen):
    print("=== screen")
    for line in screen.display:
        print(line.rstrip())
    print("=== attrs")
    for y in range(screen.lines):
        row = screen.buffer[y]
        print("".join("%02X" % attribute(row[x]) for x in range(screen.columns)))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--link", choices=["pty", "socket", "stdio"], required=True)
    parser.add_argument("--answer", action="store_true")
    parser.add_argument("--drop-on")
    parser.add_argument("--no-read", action="store_true")
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--cwd")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    env = {k: v for k, v in os.environ.items() if not k.startswith("MRV_COM")}
    env.pop("TERM", None)
    for item in args.env:
        name, _, value = item.partition("=")
        env[name] = value

    popen = dict(env=env, cwd=args.cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                 stdin=subprocess.DEVNULL)
    ours = None      # the caller's end
    keep = None      # the port side the BBS keeps open
    if args.link == "socket":
        ours, theirs = socket.socketpair()
        if args.no_read:
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1024)
            ours.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
        env["MRV_COM1"] = "fd:%d" % theirs.fileno()
        child = subprocess.Popen(command, pass_fds=[theirs.fileno()], **popen)
        theirs.close()
        fd = ours.fileno()
    else:
        master, slave = os.openpty()
        fd = master
        if args.link == "pty":
            env["MRV_COM1"] = os.ttyname(slave)
            keep = slave
            child = subprocess.Popen(command, **popen)
        else:
            env["MRV_COM1"] = "stdio"

            def take_terminal():
                os.setsid()
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

            popen.update(stdin=slave, stdout=slave, preexec_fn=take_terminal)
            child = subprocess.Popen(command, **popen)
            os.close(slave)

    screen = Terminal(80, 24)
    stream = pyte.Stream(screen)
    screen.answer = args.answer

    def reply(data):
        try:
            os.write(fd, data)
        except OSError:
            pass

    screen.reply = reply
    received = 0
    eof = False
    dropped = False

    def feed(data):
        text = data.decode("cp437")
        while "\x1b[2J" in text:
            before, _, text = text.partition("\x1b[2J")
            stream.feed(before)
            if any(line.strip() for line in screen.display):
                dump(screen)
            stream.feed("\x1b[2J")
        stream.feed(text)

    deadline = time.monotonic() + END_S
    while child.poll() is None or not (eof or dropped):
        if time.monotonic() > deadline:
            print("=== timeout")
            child.kill()
            child.wait()
            sys.exit(3)
        if args.no_read or dropped or eof:
            if child.poll() is not None:
                break
            time.sleep(0.05)
            continue
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            if child.poll() is not None:
                # What is still queued arrives with the next reads.
                ready, _, _ = select.select([fd], [], [], 0.2)
                if not ready:
                    break
            else:
                continue
        try:
            data = os.read(fd, 4096)
        except OSError:
            data = b""
        if not data:
            # The checker closed the line (hung up, or ended).
            eof = True
            print("=== eof")
            break
        received += len(data)
        feed(data)
        if args.drop_on and args.drop_on in "\n".join(screen.display):
            print("=== dropped")
            if ours is not None:
                ours.close()
            else:
                os.close(master)
            if keep is not None:
                os.close(keep)
                keep = None
            dropped = True

    child.wait(timeout=END_S)
    if args.no_read:
        while True:
            ready, _, _ = select.select([fd], [], [], 0.2)
            if not ready:
                break
            data = os.read(fd, 65536)
            if not data:
                break
            received += len(data)
            feed(data)
    dump(screen)
    print("=== bytes %d" % received)
    print("=== exit %d" % child.returncode)


if __name__ == "__main__":
    main()
