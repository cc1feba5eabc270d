"""UNDO from an F-key: an overtyped row and a prefix deletion taken in by one Enter come
back with the 'undo' key, and 'redo' makes them again."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", [f"line {n}" for n in range(1, 11)]))
L = s.layout
s.wait_row(L.current + 1, "000100 line 1")


def command(text):
    s.go(L.message(2), 0)
    s.type(text)
    s.key("Enter")


def data(rows):
    return [row.rstrip() for row in rows[L.first_data : L.status]]


command("pfk 12 set /'undo'/;pfk 9 set /'redo'/")
s.go(L.current + 2, 7)
s.type("LINE")
s.go(L.current + 3, 0)
s.type("d")
s.key("Enter")
s.wait(lambda r: "000200 LINE 2" in data(r) and "000300 line 3" not in data(r),
       "the overtyped row and the deleted row")
s.key("F12")
s.wait(lambda r: "000200 line 2" in data(r) and "000300 line 3" in data(r),
       "both rows back after 'undo'")
s.wait_text("1 step undone")
s.key("F9")
s.wait(lambda r: "000200 LINE 2" in data(r) and "000300 line 3" not in data(r),
       "both changes again after 'redo'")
s.close()
print("ok")
