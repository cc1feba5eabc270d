"""Editing on the screen of the real program: overtyping with Enter and with Home,
inserting into a record above the current line, prefix commands (d, d2 and a blank, dd
... dd across a scroll), a command on an empty data row, an F-key defined from the
screen and pressed, F8/F7 at both ends, and input mode."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
LINES = [f"line {n}" for n in range(1, 41)]


def expect(s, rows):
    for n, text in rows.items():
        s.wait_row(n, text)


# At the start the top line is the current line, and line n is n rows below it.
def start(lines=LINES):
    s = Screen(norva, ["notes.txt"], 25, 80, write_file("notes.txt", lines))
    s.wait_row(s.layout.current + 1, "000100 line 1")
    return s


def command(s, text):
    s.go(s.layout.message(2), 0)
    s.type(text)
    s.key("Enter")


# Overtype + Enter takes the text in and makes the record the current line; overtype +
# Home shows the record unchanged.
s = start()
L = s.layout
s.go(L.current + 2, 7)
s.type("LINE")
s.wait_row(L.current + 2, "000200 LINE 2")
s.key("Home")
s.wait_row(L.current + 2, "000200 line 2")
s.go(L.current + 2, 12)
s.type("two")
s.key("Enter")
expect(s, {L.current: "000200 line two", L.current - 1: "000100 line 1"})

# A typed Tab takes one cell on the terminal, like the characters a record row cannot show.
s.go(L.message(3), 0)
s.type("a\tb")
s.wait_row(L.message(3), "a.b")
s.key("Home")

# Insert into a record above the current line: it is two rows high and moves up.
command(s, "100 " + "a" * 73)
expect(s, {L.current: "000100 " + "a" * 73})
command(s, "po 200")
expect(s, {L.current - 1: "000100 " + "a" * 73})
s.go(L.current - 1, 9)
s.key("IC")
s.type("XY")
expect(s, {L.current - 2: "000100 aaXY" + "a" * 69, L.current - 1: "       aa"})
s.wait(lambda r: s.cursor() == (L.current - 2, 11), "the cursor after the inserted text")
s.key("Enter")
expect(s, {L.current: "000100 aaXY" + "a" * 69, L.current + 1: "       aa"})
s.close()

# A new window size in the middle of an edit keeps what was typed.
s = start()
s.go(s.layout.current + 2, 7)
s.type("XY")
s.wait_row(s.layout.current + 2, "000200 XYne 2")
s.resize(30, 100)
s.wait_row(s.layout.current + 2, "000200 XYne 2")
s.key("Enter")
expect(s, {s.layout.current: "000200 XYne 2"})
s.close()

# Prefix commands: d, d2 and a blank, and dd ... dd with a scroll between the marks.
s = start()
L = s.layout
s.go(L.current + 1, 0)
s.type("d")
s.key("Enter")
expect(s, {L.current: "MAIN     NORVA 15I TOP LINE notes.txt", L.current + 1: "000200 line 2"})
s.go(L.current + 1, 0)
s.type("d2 ")
s.key("Enter")
expect(s, {L.current + 1: "000400 line 4"})
s.go(L.current + 2, 0)
s.type("dd")
s.key("Enter")
expect(s, {L.current + 2: "dd     line 5"})
s.key("F8")
s.wait_row(L.current, "001700 line 17")
s.go(L.current + 1, 0)
s.type("dd")
s.key("Enter")
# line 5 to line 18 went: line 4 is the current line, line 19 follows it
expect(s, {L.current: "000400 line 4", L.current + 1: "001900 line 19"})
s.close()

# A command typed on an empty data row above the top line, echoed in the message area.
s = start()
L = s.layout
s.go(L.first_data + 2, 0)
s.type("n 3")
s.key("Enter")
expect(s, {L.current: "000300 line 3", L.message_first: "n 3"})
s.close()

# An F-key defined from the screen, then pressed; F8 and F7 at both ends.
s = start()
L = s.layout
command(s, "loc /line 30/")
s.wait_row(L.current, "003000 line 30")
s.go(L.message(2), 0)
s.type("t")
s.key("F5")
s.wait_text("F-key now defined")
s.key("Enter")
s.key("F5")
expect(s, {L.current: "MAIN     NORVA 15I TOP LINE notes.txt"})
s.key("F7")
expect(s, {L.message_first: "-14", L.current: "MAIN     NORVA 15I TOP LINE notes.txt"})
s.key("F8")
expect(s, {L.message_first: "+14", L.current: "001400 line 14"})
for _ in range(2):
    s.key("F8")
expect(s, {L.message_first: "+14", L.message(1): "EOF", L.current: "004000 line 40"})
s.key("F7")
expect(s, {L.message_first: "-14", L.current: "002600 line 26"})
s.close()

# Input mode on the screen: typed rows become lines, an Enter without changes ends it.
s = start()
L = s.layout
command(s, "i")
s.wait(lambda r: r[L.status][14:15] == "I", "the input-mode flag")
for text in ("first new", "second new"):
    s.type(text)
    s.key("Enter")
    s.wait_text(text)
s.key("Enter")
s.wait(lambda r: r[L.status][14:15] == " ", "the end of input mode")
command(s, "t")
s.wait(lambda r: [line[7:].rstrip() for line in r[L.current + 1 : L.current + 4]]
       == ["first new", "second new", "line 1"],
       "the new lines after the top line")
s.close()
print("ok")
