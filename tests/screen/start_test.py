"""The start screen of 25x80 and 10x40 windows, and END restoring the terminal."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]

s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", ["first line", "second line"]))
L = s.layout
rows = s.wait_row(L.status, "    MAIN          notes.txt" + " " * 45 + "2 19/ 1")
expected = {
    L.current: "MAIN     NORVA 15I TOP LINE notes.txt",
    L.current + 1: "000100 first line",
    L.current + 2: "000200 second line",
    L.ruler: "       ....;....1....;....2....;....3....;....4....;....5....;....6....;....7...",
    L.message(1): "NORVA",
}
for n, text in expected.items():
    if rows[n].rstrip() != text:
        s.fail(f"row {n}: {rows[n]!r}, expected {text!r}")
s.type("end")
s.wait_row(L.message(2), "end")  # typed where the cursor waits
s.key("Enter")
s.check_modes("END")
s.close()

# The smallest screen: one data row, the current line.
s = Screen(norva, ["notes.txt"], 10, 40, write_file("notes.txt", ["first line"]))
L = s.layout
if L.data_rows != 1 or L.current != L.first_data:
    s.fail(f"the layout of 10 rows: {L.data_rows} data rows, the current line on {L.current}")
rows = s.wait_row(L.status, "    MAIN          notes.tx      1  5/ 1")
if rows[L.current].rstrip() != "MAIN     NORVA 15I TOP LINE notes.txt":
    s.fail(f"the current line: {rows[L.current]!r}")
if rows[L.ruler].rstrip() != "       ....;....1....;....2....;....3...":
    s.fail(f"the ruler: {rows[L.ruler]!r}")
s.type("+;quit")
s.key("Enter")
s.check_modes("QUIT")
s.close()

# A terminal type that curses does not know, or one that cannot address the cursor: line
# mode with its message, never an exit.
for term in ("TERM=no-such-terminal", "TERM=dumb"):
    s = Screen(norva, [], 25, 80, env=["env", term])
    # Line mode prints from the top: the message, "NORVA", then each typed line and its
    # answer below it.
    s.wait(lambda r: r[0].rstrip() == "Line mode because of wrong terminal type"
           and r[1].rstrip() == "NORVA", "line mode with its message")
    s.type("keyb ?")
    s.key("Enter")
    s.wait_row(3, "NORVA")
    s.type("end")
    s.key("Enter")
    if s.wait_file("status.out").strip() != "status=0":
        s.fail("exit status")
    s.close()
print("ok")
