"""SCOPE OFF hands over to line mode (the rest of the line still runs), SCOPE ON back."""
import sys

from tmux_screen import Screen

norva = sys.argv[1]
s = Screen(norva)
L = s.layout
s.wait_row(L.message(1), "NORVA")
s.type("scope off;scope ?")
s.key("Enter")
s.wait(lambda r: any(line.rstrip() == "OFF" for line in r), "OFF printed in line mode")
s.type("keyb ?")
s.key("Enter")
s.wait(lambda r: any(line.rstrip() == "NORVA" for line in r), "line mode answers")
s.type("scope on;scope ?")
s.key("Enter")
rows = s.wait_row(L.message(2), "ON")
if not rows[L.status].startswith("    MAIN"):
    s.fail("status line after SCOPE ON")
s.type("end")
s.key("Enter")
s.check_modes("END")
s.close()
print("ok")
