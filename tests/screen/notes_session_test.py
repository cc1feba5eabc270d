"""A new user's session in an 80x25 terminal: norva notes.txt, overtype a line, delete two
lines with the prefix area, add three lines in input mode, page with F8 and F7, file, y,
end. The file holds exactly those changes and the terminal is as it was."""
import os
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
lines = [f"note {n}" for n in range(1, 31)]


s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", lines))
L = s.layout
s.wait_row(L.current + 1, "000100 note 1")  # the top line is the current line
s.go(L.current + 2, 7)  # note 2 becomes "NOTE 2", and the current line
s.type("NOTE")
s.key("Enter")
s.wait_row(L.current, "000200 NOTE 2")
s.go(L.current + 1, 0)  # note 3 and note 4 go
s.type("d2 ")
s.key("Enter")
s.wait_row(L.current + 1, "000500 note 5")
s.go(L.message(2), 0)
s.type("input")
s.key("Enter")
s.wait(lambda r: r[L.status][14:15] == "I", "input mode")
for text in ("added one", "added two", "added three"):
    s.type(text)
    s.key("Enter")
    s.wait_text(text)
s.key("Enter")
s.wait(lambda r: r[L.status][14:15] == " ", "the end of input mode")
s.key("F8")
s.wait_row(L.message_first, "+14")
s.key("F7")
s.wait_row(L.message_first, "-14")
s.go(L.message(2), 0)
s.type("file")
s.key("Enter")
s.wait_text("press J or Y")
s.type("y")
s.wait_text("Data saved")
s.type("end")  # on the next free row of the message area, where the cursor is
s.key("Enter")
s.check_modes("the end")
if s.wait_file("status.out").strip() != "status=0":
    s.fail("exit status")
with open(os.path.join(s.dir, "notes.txt"), encoding="latin-1") as f:
    got = f.read().split("\n")
want = (["note 1", "NOTE 2", "added one", "added two", "added three"] + lines[4:] + [""])
if got != want:
    s.fail(f"notes.txt holds {got!r}")
if any(line.strip() for line in s.rows()):
    s.fail("the program left text on the terminal")
s.close()
print("ok")
