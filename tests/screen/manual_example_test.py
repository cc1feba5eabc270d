"""The screen-mode example of the manual page, typed as the page shows it, edits the file
and writes it back: each line after the program's start is typed as it stands, with Enter
after the command lines (a line of one character answers a question: a key, no Enter)."""
import os
import re
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "doc", "norva.1")
with open(page, encoding="utf-8") as f:
    text = f.read()
m = re.search(r"Edit a file in screen mode.*?\n\.EX\n(.*?)\n\.EE", text, re.S)
if not m:
    print("FAIL: the screen-mode example is not on the manual page")
    sys.exit(1)
start, *typed = m.group(1).split("\n")
if start != "norva notes.txt":
    print(f"FAIL: the example starts with {start!r}")
    sys.exit(1)

s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", ["a colour", "no", "colour"]))
s.wait_row(s.layout.message(1), "NORVA")
for line in typed:
    s.type(line)
    if len(line) > 1:
        s.key("Enter")
s.wait_file("done.out")
with open(os.path.join(s.dir, "notes.txt")) as f:
    written = f.read()
if written != "a color\nno\ncolor\n":
    s.fail(f"notes.txt after the example: {written!r}")
if any(n.startswith("zoB") for n in os.listdir(s.dir)):
    s.fail("an emergency save")
s.close()
print("ok")
