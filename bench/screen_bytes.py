#!/usr/bin/env python3
"""Bytes that norva writes to a real terminal (through curses) for typing one character,
for a cursor key, for a page key and for typing into a record, on a 25x80 pseudo-terminal.

    python3 bench/screen_bytes.py [--utf8] [NORVA] [FILE]

FILE defaults to a generated file of 1000 lines. The output after each key is read until
the terminal has been quiet for half a second. --utf8 runs norva under LANG=C.UTF-8 on a
file of UTF-8 text (accents and wide characters on every line) and types "é".
"""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

args = sys.argv[1:]
utf8 = "--utf8" in args
args = [a for a in args if a != "--utf8"]
norva = args[0] if len(args) > 0 else "build/norva"
path = args[1] if len(args) > 1 else None
typed = "é".encode() if utf8 else b"x"
tmp = tempfile.mkdtemp(prefix="norva-bytes-")
if not path:
    path = os.path.join(tmp, "f.txt")
    with open(path, "w", encoding="utf-8") as f:
        for i in range(1000):
            if utf8:
                f.write(f"Zeile {i}: café, naïve, Grüße, 日本語 auf jeder Zeile\n")
            else:
                f.write(f"line {i} of a file with some text on every line\n")

pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm"
    os.environ["HOME"] = tmp
    os.environ["LANG"] = os.environ["LC_ALL"] = "C.UTF-8" if utf8 else "C"
    os.execv(norva, [norva, path])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))


def drain(quiet=0.5):
    total = 0
    end = time.time() + quiet
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            total += len(data)
            end = time.time() + quiet
    return total


start = drain(1.0)
print(f"first screen: {start} bytes")
for label, keys in (("typing one character", typed), ("cursor down", b"\x1bOB"),
                    ("cursor right", b"\x1bOC"), ("page down", b"\x1b[6~"),
                    ("page up", b"\x1b[5~")):
    os.write(fd, keys)
    print(f"{label}: {drain()} bytes")
# Onto the data of the record on row 8, then typing into it: an overtyped character,
# an inserted one (the record's row is rebuilt; curses sends only what changed) and Delete.
for keys in [b"\x1bOA"] * 9 + [b"\x1bOC"] * 10:
    os.write(fd, keys)
    drain(0.2)
for label, keys in (("overtyping a character of a record", typed),
                    ("inserting a character into a record", b"\x1b[2~" + typed),
                    ("Delete in a record", b"\x1b[3~")):
    os.write(fd, keys)
    print(f"{label}: {drain()} bytes")
os.write(fd, b"\x1b[H")  # restore the screen, then quit
drain()
os.write(fd, b"\x1bOBquit\r")
drain()
os.write(fd, b"y")  # Delete marked the workfile changed: QUIT asks first
drain()
os.waitpid(pid, 0)
