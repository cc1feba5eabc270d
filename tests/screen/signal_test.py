"""A termination request in screen mode: the terminal is restored first, then the changed
workfile is saved and the save messages are readable in the shell; so for Ctrl-\\ (SIGQUIT)
from the keyboard; during CALL the terminal is left as the command has it."""
import os
import signal
import sys

from tmux_screen import Screen

norva = sys.argv[1]

s = Screen(norva)
s.wait_row(s.layout.message(1), "NORVA")
s.type("i /changed/")
s.key("Enter")
s.wait_text("000100 changed")
os.kill(s.pid(), signal.SIGTERM)
s.check_modes("SIGTERM")
rows = s.wait_text("norva: Data saved")
if not any("norva: Terminated" in r for r in rows):
    s.fail("no reason shown")
saved = [f for f in os.listdir(s.dir) if f.startswith("zoB.") and f != "zoB.dmp"]
if len(saved) != 1:
    s.fail(f"save files: {saved}")
with open(os.path.join(s.dir, saved[0])) as f:
    if f.read() != "changed\n":
        s.fail("save file content")
s.close()

# Ctrl-\\ from the keyboard: the same emergency end, with the terminal given back.
s = Screen(norva)
s.wait_row(s.layout.message(1), "NORVA")
s.type("i /quit key/")
s.key("Enter")
s.wait_text("000100 quit key")
s.key("C-\\")
s.check_modes("Ctrl-\\")
rows = s.wait_text("norva: Data saved")
if not any("norva: Quit" in r for r in rows):
    s.fail("no reason shown")
saved = [f for f in os.listdir(s.dir) if f.startswith("zoB.") and f != "zoB.dmp"]
if len(saved) != 1 or open(os.path.join(s.dir, saved[0])).read() != "quit key\n":
    s.fail(f"save files: {saved}")
s.close()

# Ctrl-C while waiting for a key: "q" on the first message row, run as QUIT.
s = Screen(norva)
s.wait_row(s.layout.message(1), "NORVA")
s.type("i /kept/")
s.key("Enter")
s.wait_text("000100 kept")
s.key("C-c")
rows = s.wait_text("Press J or Y to stop:")
L = s.layout
if (rows[L.message_first].rstrip() != "q"
        or rows[L.message(1)].rstrip() != "<Ctrl c> will be handled like the quit command"):
    s.fail("Ctrl-C did not turn into q")
s.type("y")
s.check_modes("Ctrl-C and QUIT")
s.close()

# A termination request while CALL's command has the terminal: the terminal is the shell's
# already, so nothing resets or clears it; the command's output stays readable above the
# save messages.
s = Screen(norva)
s.wait_row(s.layout.message(1), "NORVA")
s.type("call echo seen before; sleep 30")
s.key("Enter")
s.wait_text("seen before")
os.kill(s.pid(), signal.SIGTERM)
s.check_modes("SIGTERM during CALL")
rows = s.wait_text("norva: Terminated")
if not any("seen before" in r for r in rows):
    s.fail("the command's output was cleared")
s.close()
print("ok")
