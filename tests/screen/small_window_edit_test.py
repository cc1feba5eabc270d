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
s.wait_row(17, "NORVA")
s.go(9, 8)  # note 2, after the n
s.key("IC")
s.type("INS")
s.key("IC")
s.go(10, 7)  # note 3
s.type("OVER")
s.wait_row(10, "000300 OVER 3")  # all typed keys taken before the window shrinks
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
s.wait(lambda r: len(r) > 24 and r[24].startswith("    MAIN"), "the screen again")
s.key("Home")
s.go(16, 0)
s.type("t;n;display 3")
s.key("Enter")
s.wait(lambda r: any(line.startswith("000100 note 1") for line in r[16:24]), "record 100")
s.wait(lambda r: any(line.startswith("000300 OVER 3") for line in r[16:24]), "record 300")
s.go(16, 0)
s.type("quit" + " " * 20)
s.key("Enter")
s.wait_text("Press J or Y to stop:")
s.type("y")
s.wait_file("done.out")
if open(f"{s.dir}/status.out").read().strip() != "status=0":
    s.fail("exit status (a sanitizer report ends it otherwise)")
s.close()
print("ok")
