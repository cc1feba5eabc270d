"""A resize sets the screen up again with the new layout; a window too small for the
layout gives line mode with its message."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
s = Screen(norva, ["f.txt"], 25, 80, write_file("f.txt", ["one", "two"]))
s.wait_row(17, "NORVA")
s.resize(30, 100)
# 30 rows: data rows 0 to 20, the current line on row 10, the status line on row 29.
rows = s.wait(lambda r: len(r) > 29 and r[29].startswith("    MAIN"), "the status line on row 29")
if rows[10].rstrip() != "MAIN     NORVA 15I TOP LINE f.txt" or rows[11].rstrip() != "000100 one":
    s.fail("data area after the resize")
if not rows[21].startswith("       ....;....1") or len(rows[21].rstrip()) != 100:
    s.fail("ruler after the resize")
s.type("lw ?")
s.key("Enter")
s.wait_row(23, "93")  # the logical width followed the window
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
