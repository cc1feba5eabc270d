"""Message-area rows typed and not yet run are never lost: after a failing command row
the rows below it wait below the messages for the next Enter; a new window size keeps a
typed command row; a row refused as an F-key's text waits below the message."""
import sys

from tmux_screen import Screen, write_file

norva = sys.argv[1]
LINES = [f"line {n}" for n in range(1, 11)]


def start():
    s = Screen(norva, ["f.txt"], 25, 80, write_file("f.txt", LINES))
    s.wait_row(s.layout.current + 1, "000100 line 1")  # below the top line
    s.wait(lambda r: s.cursor() == (s.layout.message(2), 0),
           "the cursor on the third message-area row")
    return s


# Two command rows, the first fails: the second waits, marked, below the message.
s = start()
L = s.layout
s.type("lw 0")
s.key("Down", "Down", "Left", "Left", "Left", "Left")  # two rows below it
s.type("n 3")
s.key("Enter")
s.wait_row(L.message(1), "Wrong parameter")
s.wait_row(L.message_first, "lw 0")
s.wait_row(L.message(2), "n 3")
s.wait(lambda r: s.cursor() == (L.message(3), 0), "the cursor below the waiting row")
s.key("Enter")
s.wait_row(L.current, "000300 line 3")
s.wait_row(L.message_first, "n 3")
s.close()

# A new window size keeps a command row typed and not yet entered, and Enter runs it.
s = start()
s.type("n 5")
s.wait_row(s.layout.message(2), "n 5")
s.resize(23, 70)
L = s.layout  # 23 rows: fewer data rows, "NORVA" again on the second message-area row
s.wait_row(L.message(2), "n 5")  # the typed row below it
s.wait(lambda r: s.cursor() == (L.message(3), 0), "the cursor below the kept row")
s.key("Enter")
s.wait_row(L.current, "000500 line 5")
s.close()

# A row too long for an F-key: the key stays undefined and the row waits below the message.
s = start()
L = s.layout
s.type("top")
s.key("Enter")
s.wait(lambda r: s.cursor() == (L.message(1), 0), "the cursor below the echo")
row = "l /" + "x" * 76 + "/"
s.type(row)
s.key("F6")
s.wait_row(L.message(1), "Character string too long")
s.wait_row(L.message(2), row)
s.wait(lambda r: s.cursor() == (L.message(3), 0), "the cursor below the kept row")
s.key("Enter")
s.wait_row(L.message_first, row)  # run as a command line, with its echo
s.type("pfk 6 ?")
s.key("Enter")
s.wait_row(L.message_first, "pfk 6 ?")
s.wait_row(L.message(1), "F-keys     P=protected, U=unprotected")
if s.row(L.message(2)).strip():
    s.fail("F6 was defined")
s.close()
print("ok")
