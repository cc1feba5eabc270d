"""CALL in screen mode: the command gets the terminal, its output stays until Enter, and
then the editor's screen comes back as it was. A MANUAL entry runs the same way."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
TOP = "MAIN     NORVA 15I TOP LINE notes.txt"
OUTPUT = "output of the shell"
PROMPT = "norva: Press Enter, when you have seen everything"

s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", ["first line"]))
L = s.layout
s.wait_row(L.current, TOP)
s.type(f"call echo '{OUTPUT}'")
s.key("Enter")
rows = s.wait(lambda r: any(line.rstrip() == PROMPT for line in r), "the Enter prompt")
if not any(line.rstrip() == OUTPUT for line in rows):
    s.fail("the command's output is not shown")
if any("NORVA 15I TOP LINE" in line for line in rows):
    s.fail("the editor's screen was not given up")

s.key("Enter")
rows = s.wait_row(L.current, TOP)
if rows[L.current + 1].rstrip() != "000100 first line":
    s.fail(f"the row below the current line after CALL: {rows[L.current + 1]!r}")
if any(line.rstrip() in (OUTPUT, PROMPT) for line in rows):
    s.fail("the command's output is still on the editor's screen")

# MANUAL hands the screen over the same way (the built-in entry runs "man norva").
s.type("man e set /echo from the manual/;man e")
s.key("Enter")
# The shell's screen still shows the CALL's output and prompt: wait for the entry's own.
s.wait(lambda r: [line.rstrip() for line in r].count(PROMPT) == 2
       and any(line.rstrip() == "from the manual" for line in r),
       "the MANUAL entry's output and its Enter prompt")
s.key("Enter")
s.wait_row(L.current, TOP)

s.type("quit")
s.key("Enter")
s.check_modes("CALL and QUIT")
s.close()
print("ok")
