"""A long record on three rows, and the message area filling up to "***"."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
long_line = "".join(chr(ord("a") + i % 26) for i in range(200))
s = Screen(norva, ["f.txt"], 25, 80, write_file("f.txt", [long_line, "short"]))
L = s.layout
s.wait_row(L.message(1), "NORVA")
s.type("+")
s.key("Enter")
# The long record is the current line, on its row and the two below it.
rows = s.wait_row(L.current + 3, "000200 short")  # the rows are drawn from the top
for n, text in ((L.current, "000100 " + long_line[:73]),
                (L.current + 1, "       " + long_line[73:146]),
                (L.current + 2, "       " + long_line[146:])):
    if rows[n].rstrip() != text:
        s.fail(f"row {n}: {rows[n]!r}")

# The echo goes to the first message row, seven answers fill the area, then "***".
s.type(";".join(["lw ?"] * 8))
s.key("Enter")
rows = s.wait(lambda r: r[L.status].startswith("***"), "the paging mark")
if (rows[L.message_first].rstrip() != ";".join(["lw ?"] * 8)
        or rows[L.message_last].rstrip() != "73"):
    s.fail("message area before the wait")
s.type("x")  # only the newline key ends the wait
s.key("Enter")
rows = s.wait(lambda r: not r[L.status].startswith("***")
              and r[L.message_first].rstrip() == "73",
              "the eighth answer on the first message row")
s.type("quit")
s.key("Enter")
s.wait_file("done.out")
s.close()
print("ok")
