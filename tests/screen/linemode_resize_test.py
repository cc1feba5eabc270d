"""A new window size while the editor reads in line mode changes nothing: the read goes
on, the next command runs, and nothing is saved in an emergency. Line mode after SCOPE
OFF, because the window is too small, and because the terminal type is unknown; also
while a question and KEYBOARD TEST wait for their answer."""
import os
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
f50 = write_file("f50.txt", [f"line {i}" for i in range(1, 51)])


def printed(s, text):
    s.wait(lambda r: any(line.rstrip() == text for line in r), f"{text!r} printed")


def command(s, text, answer):
    s.type(text)
    s.key("Enter")
    printed(s, answer)


def resize_and_go_on(s, sizes):
    for rows, cols in sizes:
        s.resize(rows, cols)
        width = str(rows + cols)  # an answer not yet on the screen
        command(s, f"lw {width};lw ?", width)  # the read went on


def quit_changed(s):
    s.type("quit")
    s.key("Enter")
    s.wait_text("Enter J or Y to stop:")
    s.resize(27, 90)  # the question's read goes on too
    s.type("y")
    s.key("Enter")
    s.wait_file("done.out")
    left = [n for n in os.listdir(s.dir) if n.startswith("zoB")]
    if left:
        s.fail(f"emergency files written: {left}")
    if open(os.path.join(s.dir, "status.out")).read().strip() != "status=0":
        s.fail("exit status")
    s.close()


# SCOPE OFF, then changes, then two new sizes.
s = Screen(norva, ["f50.txt"], 25, 80, f50)
s.wait_row(s.layout.message(1), "NORVA")
command(s, "scope off;lw ?", "73")
command(s, "c /line/LINE/ 5", "4 times changed")
resize_and_go_on(s, [(30, 100), (25, 80)])
# KEYBOARD TEST waits for a key: a new size is not a key and not the end of the input.
s.type("keyb test")
s.key("Enter")
s.wait_text("Press key and 'Enter'")
s.resize(28, 90)
s.type("a")
s.key("Enter")
s.wait_text("Curses: 97, Character: a")
command(s, "lw 7;lw ?", "7")
quit_changed(s)

# Line mode because the window has 9 rows; the start of screen mode set nothing up. A
# window still too small says so again at the next line; one that fits takes the screen
# back at the next line read.
s = Screen(norva, ["f50.txt"], 9, 80, f50)
s.wait_text("Line mode, because windows has fewer than 10 lines")
command(s, "c /line/LINE/ 3", "2 times changed")
s.resize(8, 90)
s.wait_size(8, 90)
command(s, "lw 98;lw ?", "98")
s.wait(lambda r: sum("fewer than 10 lines" in line for line in r) >= 1
       and r[-1].strip() == "", "the message again")
s.resize(30, 100)
s.wait_size(30, 100)
s.key("Enter")
L = s.layout
rows = s.wait(lambda r: len(r) > L.status and r[L.status].startswith("    MAIN"),
              "the screen again")
# The change ended on line 2, the current line: line 1 is the row above it.
if (not rows[L.ruler].startswith("       ....;....1")
        or rows[L.current - 1].rstrip() != "000100 LINE 1"):
    s.fail("data area and ruler of the screen taken back")
s.go(L.message(2), 0)
s.type("lw ?")
s.key("Enter")
s.wait_row(L.message_first, "lw ?")
s.wait_row(L.message(1), "98")
s.quit_changed("the screen taken back")
s.close()

# Line mode because the terminal type is unknown.
s = Screen(norva, ["f50.txt"], 25, 80, f50, env=["TERM=bogusterm"])
s.wait_text("Line mode because of wrong terminal type")
command(s, "c /line/LINE/ 3", "2 times changed")
resize_and_go_on(s, [(30, 100)])
quit_changed(s)
print("ok")
