"""A profile in screen mode: its messages go to the message area, which waits with "***"
when they fill it, and the first screen shows the rest; there is no line-mode wait, not
even after line-mode messages of a profile that left screen mode and came back."""
import os
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]


def setup(d):
    write_file("notes.txt", ["first line"])(d)
    with open(os.path.join(d, ".norvapp"), "w") as f:  # HOME is the test's directory
        f.write("".join(f"count {n}\n" for n in range(1, 10)))


def missing(n):
    return f"Number {n:08d} not found"


s = Screen(norva, ["notes.txt"], 25, 80, setup)
L = s.layout
rows = s.wait_row(L.status, "***")
# Below "NORVA" the messages fill the area to its last row.
shown = [r.rstrip() for r in rows[L.message(2) : L.message_last + 1]]
if shown != [missing(n) for n in range(1, 7)]:
    s.fail(f"message area while the profile runs: {shown!r}")
s.key("Enter")
rows = s.wait_row(L.current, "MAIN     NORVA 15I TOP LINE notes.txt")
shown = [r.rstrip() for r in rows[L.message_first : L.message(3)]]
if shown != [missing(n) for n in range(7, 10)]:
    s.fail(f"message area of the first screen: {shown!r}")
if any("Processing the profile" in r or "Enter any character" in r for r in rows):
    s.fail("a line-mode profile message on the screen")
s.type("quit")
s.key("Enter")
s.check_modes("the end")
s.close()

# A profile that leaves screen mode, prints in line mode and comes back: the first screen
# follows at once (the wait for a character belongs to line mode; Enter on the screen
# sends no line feed).
def setup_switch(d):
    write_file("notes.txt", ["first line"])(d)
    with open(os.path.join(d, ".norvapp"), "w") as f:
        f.write("scope off\nskey ?\nscope on\n")


s = Screen(norva, ["notes.txt"], 25, 80, setup_switch)
s.wait_row(s.layout.current, "MAIN     NORVA 15I TOP LINE notes.txt")
s.type("quit")
s.key("Enter")
s.check_modes("the profile that switched modes")
s.close()
print("ok")
