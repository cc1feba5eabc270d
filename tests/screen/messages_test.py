"""A long record on three rows, and the message area filling up to "***"."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
long_line = "".join(chr(ord("a") + i % 26) for i in range(200))
s = Screen(norva, ["f.txt"], 25, 80, write_file("f.txt", [long_line, "short"]))
s.wait_row(17, "NORVA")
s.type("+")
s.key("Enter")
rows = s.wait_row(10, "000200 short")  # the rows are drawn from the top
for n, text in ((7, "000100 " + long_line[:73]), (8, "       " + long_line[73:146]),
                (9, "       " + long_line[146:])):
    if rows[n].rstrip() != text:
        s.fail(f"row {n}: {rows[n]!r}")

# The echo goes to the first message row, seven answers fill the area, then "***".
s.type(";".join(["lw ?"] * 8))
s.key("Enter")
rows = s.wait(lambda r: r[24].startswith("***"), "the paging mark")
if rows[16].rstrip() != ";".join(["lw ?"] * 8) or rows[23].rstrip() != "73":
    s.fail("message area before the wait")
s.type("x")  # only the newline key ends the wait
s.key("Enter")
rows = s.wait(lambda r: not r[24].startswith("***") and r[16].rstrip() == "73",
              "the eighth answer on the first message row")
s.type("quit")
s.key("Enter")
s.wait_file("done.out")
s.close()
print("ok")
