"""Text on a UTF-8 terminal (LANG=C.UTF-8): a UTF-8 file shown as its characters, a
character typed over a letter and written by FILE as UTF-8, the German messages with
their umlauts; and the same file under LANG=C, shown byte by byte with dots as before."""
import os
import sys
import time

from tmux_screen import TIMEOUT, Screen

norva = sys.argv[1]
TEXT = "café, naïve, Grüße, 日本語"


def write_utf8(d):
    with open(os.path.join(d, "text.txt"), "w", encoding="utf-8") as f:
        f.write(TEXT + "\ncafe\n")


def command(s, text):
    s.go(s.layout.message(2), 0)
    s.type(text)
    s.key("Enter")


s = Screen(norva, ["text.txt"], 25, 80, write_utf8, lang="C.UTF-8")
L = s.layout
s.wait_row(L.current + 1, "000100 " + TEXT)
s.wait_row(L.current + 2, "000200 cafe")
# é typed over the e of "cafe": one character replaces one, and FILE writes its two bytes.
s.go(L.current + 2, 10)
s.type("é")
s.wait_row(L.current + 2, "000200 café")
s.key("Enter")
s.wait_row(L.current, "000200 café")
# The German messages on the terminal: umlauts, as UTF-8.
command(s, "language udeutsch")
command(s, "po 100")
command(s, "c /ï/i/ a")
s.wait_text("1-mal geändert")
command(s, "file")
s.wait_text("Alte Datei, drücke J oder Y, um sie zu ersetzen:")
s.type("y")
want = "café, naive, Grüße, 日本語\ncafé\n".encode("utf-8")
end = time.time() + TIMEOUT
while True:
    with open(os.path.join(s.dir, "text.txt"), "rb") as f:
        saved = f.read()
    if saved == want:
        break
    if time.time() > end:
        s.fail(f"FILE wrote {saved!r}, not {want!r}")
    time.sleep(0.05)
s.close()

# The same file under LANG=C: every byte outside printable ASCII is a "." as before.
s = Screen(norva, ["text.txt"], 25, 80, write_utf8)
s.wait_row(s.layout.current + 1, "000100.caf.., na..ve, Gr....e, .........")
s.close()
print("ok")
