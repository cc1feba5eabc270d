"""A line typed on past the end of a message-area row, in the real program: Enter runs
it as one command, and in input mode it becomes one record."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", ["one", "two", "three"]))
s.wait_row(8, "000100 one")

# A CHANGE longer than the row: the whole command runs, once.
new = "X" * 90
change = f"n;c /one/{new}/ 1"
s.go(18, 0)
s.type(change)
s.wait_row(19, change[80:])
s.key("Enter")
s.wait_row(16, change[:80])  # the echo, on two rows
s.wait_row(17, change[80:])
s.wait_row(18, "1 times changed")
s.wait_row(7, "000100 " + new[:73])
s.wait_row(8, "       " + new[73:])
if any("no such command" in line or "Command in error" in line for line in s.rows()):
    s.fail("the command ran in two parts")

# Input mode: a line of 100 characters typed over two rows is one new record.
s.go(19, 0)
s.type("i")
s.key("Enter")
s.wait_text("Input")
text = "".join(chr(ord("a") + n % 26) for n in range(100))
y, x = s.settled_cursor()
s.type(text)
s.wait_row(y + 1, text[80:])
s.key("Enter")
s.wait_row(7, "       " + text[:73])  # no number until input mode ends
s.wait_row(8, "       " + text[73:])
s.key("Enter")  # nothing changed: input mode ends and numbers the line
s.wait_row(7, "000120 " + text[:73])
s.wait_row(9, "000200 two")

s.go(18, 0)
s.type("quit")
s.key("Enter")
s.wait_text("Press J or Y to stop:")
s.type("y")
s.wait_file("done.out")
s.check_modes("the long lines")
s.close()
print("ok")
