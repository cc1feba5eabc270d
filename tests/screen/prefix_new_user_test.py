"""A new user's run with the prefix area and retrieve, in an 80x25 terminal, with the example
profile as the private one: open three lines with i3 and a blank, type them, copy them to
the end with cc, cc and f, mistype a LOCATE, bring it back with 'retrieve' (F2), fix and run
it, FILE. The file holds exactly what the screen showed."""
import os
import shutil
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
example = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "doc",
                       "norvapp.example")


def setup(d):
    write_file("notes.txt", ["alpha", "omega"])(d)
    shutil.copy(example, os.path.join(d, ".norvapp"))


s = Screen(norva, ["notes.txt"], 25, 80, setup)
L = s.layout
s.wait_row(L.current + 1, "000100 alpha")  # the top line is the current line
s.go(L.current + 1, 0)
s.type("i3 ")
s.key("Enter")
# The first new line is the current line, the cursor on its first column.
s.wait(lambda r: [x.rstrip() for x in r[L.current : L.current + 4]]
       == ["000120", "000140", "000160", "000200 omega"], "three new lines")
if s.settled_cursor() != (L.current, 7):
    s.fail("the cursor is not on the first new line")
s.type("one")
s.go(L.current + 1, 7)
s.type("two")
s.go(L.current + 2, 7)
s.type("three")
s.key("Enter")
s.wait_row(L.current, "000160 three")
s.go(L.current - 2, 0)
s.type("cc")
s.go(L.current, 0)
s.type("cc")
s.go(L.current + 1, 0)
s.type("f")
s.key("Enter")
s.wait(lambda r: [x[7:].rstrip() for x in r[L.current - 3 : L.current + 1]]
       == ["omega", "one", "two", "three"], "the copies after omega")
s.type("loc /tow/")  # where Enter left the cursor: the first free message row
s.key("Enter")
s.wait_text("not found: tow")
s.key("F2")
s.wait_row(L.message_first, "loc /tow/")
s.go(L.message_first, 6)
s.type("wo")
s.key("Enter")
s.wait_row(L.current, "000140 two")
s.type("file")
s.key("Enter")
s.wait_text("press J or Y")
s.type("y")
s.wait_text("Data saved")
with open(os.path.join(s.dir, "notes.txt"), encoding="latin-1") as f:
    got = f.read().split("\n")
want = ["alpha", "one", "two", "three", "omega", "one", "two", "three", ""]
if got != want:
    s.fail(f"notes.txt holds {got!r}")
s.type("end")
s.key("Enter")
s.check_modes("the end")
s.close()
print("ok")
