"""HELP in screen mode: the overview fills the message area page by page, each help line
on one 80-column row, "***" waiting for Enter between the pages; a topic follows the same
way, its title at the right edge."""
import sys

from tmux_screen import Screen

norva = sys.argv[1]
s = Screen(norva, [], 25, 80)
L = s.layout
s.wait_row(L.message(1), "NORVA")
s.type("help")
s.key("Enter")
# The echo on the first message row, then seven help lines fill the area.
rows = s.wait(lambda r: r[L.status].startswith("***"), "the paging mark")
if not rows[L.message(1)].startswith(" NORVA commands, sorted by their shortest abbreviation"):
    s.fail("the overview does not start on the row after the echo")
if not rows[L.message(2)].startswith(" +       -        _        &        Bottom  BAck"):
    s.fail("the first row of commands")
s.key("Enter")
rows = s.wait(lambda r: r[L.message_first].startswith(" TABSet  TEst     TRanslat"), "the second page")
s.key("Enter")
rows = s.wait(lambda r: r[L.message(2)].startswith(" Several commands may stand on one line"),
              "the last page")
if rows[L.status].startswith("***"):
    s.fail("the last page waits although the overview has ended")

s.type("help l")
s.key("Enter")
rows = s.wait(lambda r: r[L.message(1)].startswith("Locate [col1 [col2]]"), "the topic LOCATE")
syntax = rows[L.message(1)].rstrip()
if not syntax.endswith("Search forwards") or len(syntax) != 78:
    s.fail(f"the syntax line of LOCATE: {syntax!r}")
s.key("Enter")
s.wait(lambda r: not r[L.status].startswith("***"), "the end of the topic")
s.type("quit")
s.key("Enter")
s.wait_file("done.out")
s.close()
print("ok")
