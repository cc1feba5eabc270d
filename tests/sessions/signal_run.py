#!/usr/bin/env python3
"""Drives $NORVA step by step for session cases that need signals or a special start.

  signal_run.py STEP...          run $NORVA in the current directory, its standard output
                                 into out.txt and its exit status into status.txt
  signal_run.py --normalize FILE...   only normalise (see below) FILE, zoB.dmp and the
                                 save-file names

Steps, in order:
  send:TEXT       write TEXT and a line end to the program's standard input
  wait:N:TEXT     wait until N output lines equal TEXT
  signal:NAME     send the signal (INT, SEGV, TERM, HUP, ...) to the program
  sleep:SECONDS   wait that long (never to aim a signal into the middle of a command:
                  how long a command takes depends on the machine; there the program
                  raises the signal itself, NORVA_TEST_RAISE in src/services/testraise.h)
  shell:COMMAND   run COMMAND with sh in the current directory (after a wait: for the
                  moment the program waits on standard input)
  close           close the program's standard input
  hangout         nobody reads the program's output any more (it goes through a pipe
                  to a relay process that is killed here)

Save-file timestamps (zoB.<yyyymmdd-hhmmss>.) are checked against the local time of the
run (TZ as in the environment) and replaced by "TS", in the output and in the names of
the files in the current directory and in $HOME; the value of $HOME in the output becomes
"HOME". Cases can then compare exact text.
"""
import os
import re
import signal
import subprocess
import sys
import time

STAMP = re.compile(r"zoB\.(\d{8}-\d{6})\.")


def normalize(paths, begin, end):
    stamps = set()
    if os.path.exists("zoB.dmp"):
        paths = paths + ["zoB.dmp"]
    for p in paths:
        with open(p, "rb") as f:
            text = f.read().decode("latin-1")
        for m in STAMP.finditer(text):
            stamps.add(m.group(1))
        text = STAMP.sub("zoB.TS.", text)
        home = os.environ.get("HOME")
        if home:
            text = text.replace(home + "/", "HOME/")
        with open(p, "wb") as f:
            f.write(text.encode("latin-1"))
    for dirname in {".", os.environ.get("HOME", ".")}:
        for name in os.listdir(dirname):
            m = STAMP.match(name)
            if m:
                stamps.add(m.group(1))
                os.rename(os.path.join(dirname, name),
                          os.path.join(dirname, STAMP.sub("zoB.TS.", name, count=1)))
    for s in stamps:
        t = time.mktime(time.strptime(s, "%Y%m%d-%H%M%S"))
        if not begin - 2 <= t <= end + 2:
            with open(paths[0], "ab") as f:
                f.write(f"stamp {s} is not the local time of the run\n".encode())


def wait_for(path, count, text, proc):
    deadline = time.time() + 60
    while time.time() < deadline:
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").split("\n")
        if lines.count(text) >= count:
            return
        if proc.poll() is not None:
            break
        time.sleep(0.02)
    raise SystemExit(f"signal_run: {text!r} did not appear {count} times")


def run(steps):
    begin = time.time()
    relay = None
    with open("out.txt", "wb") as out:
        if "hangout" in steps:
            r, w = os.pipe()
            relay = subprocess.Popen(["cat"], stdin=r, stdout=out)
            proc = subprocess.Popen([os.environ["NORVA"]], stdin=subprocess.PIPE, stdout=w)
            os.close(r)
            os.close(w)
        else:
            proc = subprocess.Popen([os.environ["NORVA"]], stdin=subprocess.PIPE, stdout=out)
    for step in steps:
        kind, _, arg = step.partition(":")
        if kind == "send":
            proc.stdin.write(arg.encode("latin-1") + b"\n")
            proc.stdin.flush()
        elif kind == "wait":
            n, _, text = arg.partition(":")
            wait_for("out.txt", int(n), text, proc)
        elif kind == "signal":
            proc.send_signal(getattr(signal, "SIG" + arg))
        elif kind == "sleep":
            time.sleep(float(arg))
        elif kind == "shell":
            subprocess.run(["sh", "-c", arg], check=True)
        elif kind == "close":
            proc.stdin.close()
        elif kind == "hangout":
            relay.kill()
            relay.wait()
        else:
            raise SystemExit(f"signal_run: unknown step {step}")
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "hung"
    with open("status.txt", "w") as f:
        f.write(f"{status}\n")
    normalize(["out.txt"], begin, time.time())


def main():
    if sys.argv[1:2] == ["--normalize"]:
        now = time.time()
        normalize(sys.argv[2:], now - 300, now)
    else:
        run(sys.argv[1:])


if __name__ == "__main__":
    main()
