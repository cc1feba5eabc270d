"""Message-area rows typed and not yet run are never lost: after a failing command row
the rows below it wait below the messages for the next Enter; a new window size keeps a
typed command row; a row refused as an F-key's text waits below the message."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
LINES = [f"line {n}" for n in range(1, 11)]


def start():
    s = Screen(norva, ["f.txt"], 25, 80, write_file("f.txt", LINES))
    s.wait_row(8, "000100 line 1")
    s.wait(lambda r: s.cursor() == (18, 0), "the cursor on the third message-area row")
    return s


# Two command rows, the first fails: the second waits, marked, below the message.
s = start()
s.type("lw 0")
s.key("Down", "Down", "Left", "Left", "Left", "Left")
s.type("n 3")
s.key("Enter")
s.wait_row(17, "Wrong parameter")
s.wait_row(16, "lw 0")
s.wait_row(18, "n 3")
s.wait(lambda r: s.cursor() == (19, 0), "the cursor below the waiting row")
s.key("Enter")
s.wait_row(7, "000300 line 3")
s.wait_row(16, "n 3")
s.close()

# A new window size keeps a command row typed and not yet entered, and Enter runs it.
s = start()
s.type("n 5")
s.wait_row(18, "n 5")
s.resize(23, 70)
# 23 rows: the message area from row 14, "NORVA" on row 15, the typed row below it.
s.wait_row(16, "n 5")
s.wait(lambda r: s.cursor() == (17, 0), "the cursor below the kept row")
s.key("Enter")
s.wait_row(6, "000500 line 5")
s.close()

# A row too long for an F-key: the key stays undefined and the row waits below the message.
s = start()
s.type("top")
s.key("Enter")
s.wait(lambda r: s.cursor() == (17, 0), "the cursor below the echo")
row = "l /" + "x" * 76 + "/"
s.type(row)
s.key("F6")
s.wait_row(17, "Character string too long")
s.wait_row(18, row)
s.wait(lambda r: s.cursor() == (19, 0), "the cursor below the kept row")
s.key("Enter")
s.wait_row(16, row)  # run as a command line, with its echo
s.type("pfk 6 ?")
s.key("Enter")
s.wait_row(16, "pfk 6 ?")
s.wait_row(17, "F-keys     P=protected, U=unprotected")
if s.row(18).strip():
    s.fail("F6 was defined")
s.close()
print("ok")
