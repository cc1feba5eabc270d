"""A dd mark waiting for its partner stays with its record: COPY gives the copy no mark, so
the second dd closes the block from the marked record, not from the copy."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
LINES = [f"line {n}" for n in range(1, 11)]


def texts(rows, first, last):
    return [row[7:].rstrip() for row in rows[first : last + 1]]


s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", LINES))
L = s.layout
# The top line is the current line: line n is n rows below it.
s.wait_row(L.current + 1, "000100 line 1")
# dd on line 3: the record waits, marked.
s.go(L.current + 3, 0)
s.type("dd")
s.key("Enter")
s.wait_row(L.current + 3, "dd     line 3")
# Copy the marked record after the top line: the copy is shown unmarked.
s.go(L.message(2), 0)
s.type("top;copy 300")
s.key("Enter")
s.wait(lambda r: texts(r, L.current, L.current + 5)
       == ["line 3", "line 1", "line 2", "line 3", "line 4", "line 5"],
       "the copy of line 3 after the top line")
s.wait(lambda r: r[L.current].startswith("0000")
       and r[L.current + 3].startswith("dd     line 3"),
       "the copy unmarked, the original still marked")
# dd on line 5: lines 3 to 5 go, the copy stays.
s.go(L.current + 5, 0)
s.type("dd")
s.key("Enter")
s.go(L.message(2), 0)
s.type("t")
s.key("Enter")
s.wait(lambda r: texts(r, L.current + 1, L.current + 5)
       == ["line 3", "line 1", "line 2", "line 6", "line 7"],
       "lines 3 to 5 deleted, the copy kept")
s.close()
print("ok")
