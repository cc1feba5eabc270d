"""HELP in screen mode: the overview fills the message area page by page, each help line
on one 80-column row, "***" waiting for Enter between the pages; a topic follows the same
way, its title at the right edge."""
import sys

from tmux_screen import Screen

norva = sys.argv[1]
s = Screen(norva, [], 25, 80)
s.wait_row(17, "NORVA")
s.type("help")
s.key("Enter")
# The echo on the first message row, then seven help lines fill the area.
rows = s.wait(lambda r: r[24].startswith("***"), "the paging mark")
if not rows[17].startswith(" NORVA commands, sorted by their shortest abbreviation"):
    s.fail("the overview does not start on the row after the echo")
if not rows[18].startswith(" +       -        _        &        Bottom  BAck"):
    s.fail("the first row of commands")
s.key("Enter")
rows = s.wait(lambda r: r[16].startswith(" TEst    TRanslat"), "the second page")
s.key("Enter")
rows = s.wait(lambda r: r[18].startswith(" Several commands may stand on one line"),
              "the last page")
if rows[24].startswith("***"):
    s.fail("the last page waits although the overview has ended")

s.type("help l")
s.key("Enter")
rows = s.wait(lambda r: r[17].startswith("Locate [col1 [col2]]"), "the topic LOCATE")
if not rows[17].rstrip().endswith("Search forwards") or len(rows[17].rstrip()) != 78:
    s.fail(f"the syntax line of LOCATE: {rows[17]!r}")
s.key("Enter")
s.wait(lambda r: not r[24].startswith("***"), "the end of the topic")
s.type("quit")
s.key("Enter")
s.wait_file("done.out")
s.close()
print("ok")
