"""A window too small for the screen in the middle of an edit: line mode goes on with the
edits kept as changes of their records. Deleting the edited record in line mode and a
later Home on the screen leave the workfile sound, and QUIT asks about the changes."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
notes = write_file("notes.txt", [f"note {i}" for i in range(1, 31)])


def printed(s, text):
    s.wait(lambda r: any(line.rstrip() == text for line in r), f"{text!r} printed")


s = Screen(norva, ["notes.txt"], 25, 80, notes)
L = s.layout
s.wait_row(L.message(1), "NORVA")
# The top line is the current line: note n is n rows below it.
s.go(L.current + 2, 8)  # note 2, after the n
s.key("IC")
s.type("INS")
s.key("IC")
s.go(L.current + 3, 7)  # note 3
s.type("OVER")
s.wait_row(L.current + 3, "000300 OVER 3")  # all typed keys taken before the window shrinks
s.resize(8, 60)
s.wait_text("Line mode, because windows has fewer than 10 lines")
s.type("next 2;display;next;display")
s.key("Enter")
printed(s, "000200 nINSote 2")
printed(s, "000300 OVER 3")
s.type("up;delete;display")
s.key("Enter")
printed(s, "000100 note 1")
s.resize(25, 80)
s.wait_size(25, 80)
s.type("scope on")
s.key("Enter")
L = s.layout
s.wait(lambda r: len(r) > L.status and r[L.status].startswith("    MAIN"), "the screen again")
s.key("Home")
s.go(L.message_first, 0)
s.type("t;n;display 3")
s.key("Enter")


def in_message_area(text):
    return lambda r: any(line.startswith(text) for line in r[L.message_first : L.status])


s.wait(in_message_area("000100 note 1"), "record 100")
s.wait(in_message_area("000300 OVER 3"), "record 300")
s.go(L.message_first, 0)
s.type("quit" + " " * 20)
s.key("Enter")
s.wait_text("Press J or Y to stop:")
s.type("y")
s.wait_file("done.out")
if open(f"{s.dir}/status.out").read().strip() != "status=0":
    s.fail("exit status (a sanitizer report ends it otherwise)")
s.close()
print("ok")
