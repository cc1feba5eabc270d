"""A line typed on past the end of a message-area row, in the real program: Enter runs
it as one command, and in input mode it becomes one record."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", ["one", "two", "three"]))
L = s.layout
s.wait_row(L.current + 1, "000100 one")  # below the top line, the current line

# A CHANGE longer than the row: the whole command runs, once.
new = "X" * 90
change = f"n;c /one/{new}/ 1"
s.go(L.message(2), 0)
s.type(change)
s.wait_row(L.message(3), change[80:])
s.key("Enter")
s.wait_row(L.message_first, change[:80])  # the echo, on two rows
s.wait_row(L.message(1), change[80:])
s.wait_row(L.message(2), "1 times changed")
s.wait_row(L.current, "000100 " + new[:73])
s.wait_row(L.current + 1, "       " + new[73:])
if any("no such command" in line or "Command in error" in line for line in s.rows()):
    s.fail("the command ran in two parts")

# Input mode: a line of 100 characters typed over two rows is one new record.
s.go(L.message(3), 0)
s.type("i")
s.key("Enter")
s.wait_text("Input")
text = "".join(chr(ord("a") + n % 26) for n in range(100))
y, x = s.settled_cursor()
s.type(text)
s.wait_row(y + 1, text[80:])
s.key("Enter")
s.wait_row(L.current, "       " + text[:73])  # no number until input mode ends
s.wait_row(L.current + 1, "       " + text[73:])
s.key("Enter")  # nothing changed: input mode ends and numbers the line
s.wait_row(L.current, "000120 " + text[:73])
s.wait_row(L.current + 2, "000200 two")

s.quit_changed("the long lines")
s.close()
print("ok")
