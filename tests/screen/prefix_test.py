"""The prefix area in an 80x25 terminal: > shifts a line; m without a destination waits and
says so, then p moves the line; a cc block waits across F8, a destination inside it is
refused, and f copies it; 'retrieve' twice brings back the line before the last, which
Enter runs."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]


def texts(rows, first, last):
    return [row[7:].rstrip() for row in rows[first : last + 1]]


s = Screen(norva, ["notes.txt"], 25, 80,
           write_file("notes.txt", [f"line {n}" for n in range(1, 31)]))
L = s.layout
s.wait_row(L.current + 1, "000100 line 1")  # the top line is the current line
s.go(L.current + 1, 0)
s.type(">2 ")
s.key("Enter")
s.wait_row(L.current, "000100   line 1")
# m on line 2 waits for its destination, shown in its key field and the message area.
s.go(L.current + 1, 0)
s.type("m")
s.key("Enter")
s.wait_text("m waits for its destination: f (after a line) or p (before it)")
s.wait_row(L.current + 1, "m      line 2")
s.go(L.current + 4, 0)  # line 5
s.type("p")
s.key("Enter")
s.wait(lambda r: texts(r, L.current - 3, L.current + 1)
       == ["  line 1", "line 3", "line 4", "line 2", "line 5"], "line 2 moved before line 5")
if not s.row(L.current).startswith("000420 "):
    s.fail("the moved line has no new number")
# cc on line 2, F8: the block waits; cc on line 18, the current line then, closes it.
s.go(L.current, 0)
s.type("cc")
s.key("F8")
s.wait_row(L.current, "001800 line 18")
s.wait_text("cc waits for the other end of its block")
s.go(L.current, 0)
s.type("cc")
s.key("Enter")
s.wait_text("cc waits for its destination")
s.wait_row(L.current, "cc     line 18")
# A destination inside the block is refused; one after it takes the copy.
s.go(L.current - 1, 0)
s.type("f")
s.key("Enter")
s.wait_text("The destination lies inside the lines to copy or move; nothing changed")
s.wait_row(L.current - 1, "001700 line 17")
s.go(L.current + 1, 0)
s.type("f")
s.key("Enter")
s.wait(lambda r: texts(r, L.current - 1, L.current + 1) == ["line 17", "line 18", "line 20"]
       and r[L.current].startswith("001975 "), "the copies after line 19")
s.wait(lambda r: " 45 " in r[L.status], "45 records")
# Two command lines, then 'retrieve' twice: the first of them runs again. Each command is
# typed where Enter left the cursor: on the first free row of the message area.
s.type("pfk 2 set /'retrieve'/")
s.key("Enter")
s.wait_text("pfk 2 set")
for line in ("po 600", "po 700"):
    s.type(line)
    s.key("Enter")
    s.wait_row(L.current, f"000{line[3]}00 line {line[3]}")
s.key("F2")
s.wait_row(L.message_first, "po 700")
s.key("F2")
s.wait_row(L.message_first, "po 600")
s.key("Enter")
s.wait_row(L.current, "000600 line 6")
s.close()
print("ok")
