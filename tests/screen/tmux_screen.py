"""The real program in a pseudo-terminal through tmux, for the screen tests.

Each Screen runs its own tmux server (its own socket), starts norva in a fresh
directory with HOME pointing there (and NORVAIP "-", so that no profile of the
developer's runs), types with send-keys -l (words like "end" are tmux
key names), and waits for what is expected on the screen instead of sleeping.
"""
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30  # seconds; generous, for the sanitizer build on a loaded machine


class Layout:
    """The rows of the editor's screen in a window of `rows` lines, counted from 0 at the
    top: the data rows, then the ruler, then the message area, then the status line on the
    last row. An even number of lines gives the message area seven rows, an odd one eight;
    the current line is the middle data row (the upper one of two)."""

    def __init__(self, rows):
        even = rows % 2 == 0
        self.data_rows = rows - 9 if even else rows - 10  # rows first_data to last_data
        self.first_data = 0
        self.last_data = self.data_rows - 1
        self.current = (self.data_rows - 1) // 2  # the current line's row
        self.ruler = self.data_rows
        self.message_first = self.ruler + 1  # where a command's echo goes
        self.message_rows = 7 if even else 8
        self.status = rows - 1
        self.message_last = self.status - 1

    def message(self, n):
        """The n-th row of the message area, from 0: on a fresh screen "NORVA" stands on
        row 1 and the cursor waits on row 2."""
        return self.message_first + n


class Screen:
    def __init__(self, norva, args=(), rows=25, cols=80, setup=None, env=(), lang="C"):
        """`lang` is the locale of tmux and of norva (LANG and LC_ALL): "C" unless a test
        asks for another, so that a machine with a UTF-8 locale gives the same screens."""
        self.layout = Layout(rows)  # the rows of the window as the editor lays them out
        self.lang = lang
        self.dir = tempfile.mkdtemp(prefix="norva-screen-")
        self.sock = os.path.join(self.dir, "tmux.sock")
        if setup:
            setup(self.dir)
        argv = " ".join(shlex.quote(a) for a in [*env, os.path.abspath(norva), *args])
        # After norva: the terminal's modes as the shell sees them, then a mark.
        # The shell ignores Ctrl-C and Ctrl-\\ (norva sets its own handlers), so that it
        # outlives a signal that the terminal sends to the whole foreground group.
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        script = (f"trap '' INT QUIT; cd {shlex.quote(self.dir)}; "
                  f"LSAN_OPTIONS=suppressions={shlex.quote(supp)}; export LSAN_OPTIONS; "
                  f"LANG={shlex.quote(lang)} LC_ALL={shlex.quote(lang)}; export LANG LC_ALL; "
                  f"HOME={shlex.quote(self.dir)} NORVAIP=- {argv}; "
                  f"echo status=$? > status.out; stty -a > stty.out; echo done > done.out; "
                  f"sleep 600")
        self.tmux("new-session", "-d", "-x", str(cols), "-y", str(rows), "sh", "-c", script)
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *args):
        utf8 = "utf" in self.lang.lower()
        env = dict(os.environ, LANG=self.lang, LC_ALL=self.lang)
        return subprocess.run(["tmux", *(["-u"] if utf8 else []), "-S", self.sock, *args],
                              check=True, capture_output=True, env=env, encoding="utf-8",
                              errors="replace").stdout

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def key(self, *names):
        self.tmux("send-keys", *names)

    def cursor(self):
        y, x = self.tmux("display", "-p", "#{cursor_y} #{cursor_x}").split()
        return int(y), int(x)

    def go(self, row, col):
        """Moves the cursor with the arrow keys from where the program shows it.

        The moves are counted from a cursor that has stood still for a moment, and
        counted again from where it stopped until it is there: a position read while
        the program was still drawing (a loaded machine, the sanitizer build) would
        otherwise send the wrong number of keys."""
        end = time.time() + TIMEOUT
        while time.time() < end:
            y, x = self.settled_cursor()
            if (y, x) == (row, col):
                return
            if row != y:
                self.key(*(["Up"] * (y - row) if row < y else ["Down"] * (row - y)))
            if col != x:
                self.key(*(["Left"] * (x - col) if col < x else ["Right"] * (col - x)))
        self.fail(f"timed out waiting for the cursor at {row}/{col}")

    def settled_cursor(self):
        """The cursor once two readings 0.2 s apart agree."""
        last = self.cursor()
        while True:
            time.sleep(0.2)
            now = self.cursor()
            if now == last:
                return now
            last = now

    def quit_changed(self, after):
        """QUIT from the first free message row, answering yes to the question about the
        changes; fails unless the shell then got its terminal modes back."""
        self.go(self.layout.message(2), 0)
        self.type("quit")
        self.key("Enter")
        self.wait_text("Press J or Y to stop:")
        self.type("y")
        self.wait_file("done.out")
        self.check_modes(after)

    def check_modes(self, after):
        """Fails unless the shell got canonical input and echo back once norva ended."""
        stty = self.wait_file("stty.out")
        if not modes_restored(stty):
            self.fail(f"terminal modes not restored after {after}: {stty}")

    def rows(self):
        return self.tmux("capture-pane", "-p").split("\n")

    def row(self, n):
        rows = self.rows()
        return rows[n] if n < len(rows) else ""

    def wait(self, check, what):
        """Waits until check(rows) is true; fails with the screen when it is not."""
        end = time.time() + TIMEOUT
        while time.time() < end:
            rows = self.rows()
            if check(rows):
                return rows
            time.sleep(0.05)
        self.fail(f"timed out waiting for {what}")

    def wait_row(self, n, text):
        return self.wait(lambda r: len(r) > n and r[n].rstrip() == text,
                         f"row {n} to be {text!r}")

    def wait_text(self, text):
        return self.wait(lambda r: any(text in line for line in r), repr(text))

    def wait_file(self, name):
        path = os.path.join(self.dir, name)
        end = time.time() + TIMEOUT
        while time.time() < end:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                time.sleep(0.1)
                with open(path, encoding="latin-1") as f:
                    return f.read()
            time.sleep(0.05)
        self.fail(f"timed out waiting for {name}")

    def pid(self):
        out = subprocess.run(["pgrep", "-P", self.tmux("display", "-p", "#{pane_pid}").strip()],
                             capture_output=True, text=True).stdout.split()
        return int(out[0]) if out else None

    def resize(self, rows, cols):
        """Gives the window a new size; `layout` describes its rows from now on (the editor
        lays them out anew once it has seen the new size: wait for what it shows)."""
        self.tmux("resize-window", "-x", str(cols), "-y", str(rows))
        self.layout = Layout(rows)

    def wait_size(self, rows, cols):
        """Waits until the terminal has the new size (and so norva has had its signal):
        tmux sets it a moment after it resizes."""
        tty = self.tmux("display", "-p", "#{pane_tty}").strip()
        end = time.time() + TIMEOUT
        while time.time() < end:
            size = subprocess.run(["stty", "-F", tty, "size"], capture_output=True, text=True)
            if size.stdout.split() == [str(rows), str(cols)]:
                return
            time.sleep(0.05)
        self.fail(f"the terminal never got {rows}x{cols}")

    def fail(self, why):
        print(f"FAIL: {why}\n--- screen ---")
        for i, line in enumerate(self.rows()):
            print(f"{i:3} |{line}")
        self.close()
        sys.exit(1)

    def close(self):
        try:
            pid = self.pid()
        except subprocess.CalledProcessError:
            pid = None
        subprocess.run(["tmux", "-S", self.sock, "kill-server"], capture_output=True)
        # The hang-up ends a norva that still runs. A sanitizer build caught by it in its
        # exit-time leak check can hang there: such a process is not left behind.
        end = time.time() + 5
        while pid and time.time() < end and os.path.exists(f"/proc/{pid}"):
            time.sleep(0.05)
        if pid and os.path.exists(f"/proc/{pid}"):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)


def modes_restored(stty):
    """True when the shell got canonical input and echo back."""
    words = stty.split()
    return "icanon" in words and "echo" in words


def write_file(name, lines):
    def setup(d):
        with open(os.path.join(d, name), "w") as f:
            f.write("".join(line + "\n" for line in lines))
    return setup
