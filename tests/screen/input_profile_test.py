"""A profile that ends in input mode, then the file named at start, on the screen: the
file's lines are all there and input mode goes on after the current line."""
import os
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]


def setup(d):
    write_file("notes.txt", ["a", "b", "c"])(d)
    with open(os.path.join(d, ".norvapp"), "w") as f:  # HOME is the test's directory
        f.write("input\n")
    os.chmod(os.path.join(d, ".norvapp"), 0o600)


s = Screen(norva, ["notes.txt"], 25, 80, setup)
L = s.layout
s.wait(lambda r: r[L.status][14:15] == "I", "the input-mode flag")
s.type("new line")
s.key("Enter")
s.wait_text("new line")
s.key("Enter")
s.wait(lambda r: r[L.status][14:15] == " ", "the end of input mode")
s.go(L.message(2), 0)
s.type("t")
s.key("Enter")
# The top line is the current line: the records follow it.
s.wait(lambda r: [line[7:].rstrip() for line in r[L.current + 1 : L.current + 5]]
       == ["new line", "a", "b", "c"],
       "the typed line before the file's three lines")
s.close()
print("ok")
