"""A resize sets the screen up again with the new layout; a window too small for the
layout gives line mode with its message."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
s = Screen(norva, ["f.txt"], 25, 80, write_file("f.txt", ["one", "two"]))
s.wait_row(s.layout.message(1), "NORVA")
s.resize(30, 100)
L = s.layout  # 30 rows: more data rows, and eight message-area rows
rows = s.wait(lambda r: len(r) > L.status and r[L.status].startswith("    MAIN"),
              "the status line on the last row")
if (rows[L.current].rstrip() != "MAIN     NORVA 15I TOP LINE f.txt"
        or rows[L.current + 1].rstrip() != "000100 one"):
    s.fail("data area after the resize")
if not rows[L.ruler].startswith("       ....;....1") or len(rows[L.ruler].rstrip()) != 100:
    s.fail("ruler after the resize")
s.type("lw ?")
s.key("Enter")
s.wait_row(L.message(1), "93")  # the logical width followed the window
s.resize(8, 60)
s.wait_text("Line mode, because windows has fewer than 10 lines")
s.type("lw ?")
s.key("Enter")
s.wait_text("93")
s.type("quit")
s.key("Enter")
s.wait_file("done.out")
s.close()
print("ok")
