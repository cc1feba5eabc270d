"""KEYBOARD TEST in screen mode with an escape sequence that curses does not decode."""
import sys

from tmux_screen import Screen

norva = sys.argv[1]
s = Screen(norva)
s.wait_row(s.layout.message(1), "NORVA")
s.type("keyb test")
s.key("Enter")
s.wait_text("Press key:")
s.type("\x1b[224z")
s.key("Enter")
s.wait_text("Curses: -, Character: none, Escape: \\E[224z, Function: ?")
# An escape sequence typed as keys: Escape [B moves the cursor down and is counted.
s.type("\x1b[B")
s.type("quit")
s.key("Enter")
out = s.wait_file("done.out")
rows = s.wait_text("norva: Escape sequences instead of keys: 1")
s.close()
print("ok")
