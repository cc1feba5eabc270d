#!/usr/bin/env python3
"""Runs line-mode session tests: the real binary, a script of input lines, and the exact
output lines, exit status and files that a user would see.

A .sess file holds cases. Each case starts with "@@ case NAME"; its sections:
  @@ args WORDS          program arguments (shell words)
  @@ env NAME=VALUE      an environment variable
  @@ unset NAME          an environment variable the program must not see
  @@ setup COMMAND       a shell command run in the case's directory before the program
  @@ stdin / @@ stdin-noeol   the input lines (noeol: the last line has no line end)
  @@ stdout              the exact output lines
  @@ status N            the exit status (default 0)
  @@ file PATH           the exact lines of a file afterwards
  @@ check COMMAND       a shell command that must succeed afterwards
  @@ utf8                the program runs under LC_ALL=C.UTF-8, and its bytes (input,
                         output, files) are read as UTF-8: "ü" matches the bytes 0xC3 0xBC
Each case runs in a new empty directory with HOME pointing to an empty directory and
NORVAIP set to "-", so that no profile of the developer's runs; a case may set or unset
them. $NORVA is the binary and $SESSDIR the folder of the .sess file.
Session files are UTF-8; program bytes are read as ISO 8859-1 (unless the case says
@@ utf8), so "ü" in a file matches the byte 0xFC.
"""
import difflib
import os
import shlex
import subprocess
import sys
import tempfile


def parse(path):
    cases, case, section = [], None, None
    with open(path, encoding="utf-8") as f:
        for raw in f.read().split("\n"):
            if raw.startswith("@@ "):
                word, _, rest = raw[3:].partition(" ")
                if word == "case":
                    case = {"name": rest, "args": [], "env": {}, "unset": [], "setup": [], "stdin": [],
                            "noeol": False, "stdout": None, "status": 0, "files": {},
                            "check": [], "encoding": "latin-1"}
                    cases.append(case)
                    section = None
                elif word == "args":
                    case["args"] = shlex.split(rest)
                elif word == "env":
                    k, _, v = rest.partition("=")
                    case["env"][k] = v
                elif word == "unset":
                    case["unset"].append(rest)
                elif word == "setup":
                    case["setup"].append(rest)
                elif word in ("stdin", "stdin-noeol"):
                    section = case["stdin"]
                    case["noeol"] = word == "stdin-noeol"
                elif word == "stdout":
                    case["stdout"] = []
                    section = case["stdout"]
                elif word == "status":
                    case["status"] = int(rest)
                    section = None
                elif word == "file":
                    case["files"][rest] = []
                    section = case["files"][rest]
                elif word == "check":
                    case["check"].append(rest)
                    section = None
                elif word == "utf8":
                    case["encoding"] = "utf-8"
                    case["env"]["LC_ALL"] = "C.UTF-8"
                    section = None
                else:
                    raise SystemExit(f"{path}: unknown section @@ {word}")
            elif raw.startswith("#") and section is None:
                continue
            elif section is not None:
                section.append(raw)
    for c in cases:  # the blank lines that separate cases are not part of them
        for part in [c["stdin"], c["stdout"] or []] + list(c["files"].values()):
            while part and part[-1] == "":
                part.pop()
    return cases


def run_case(binary, sessdir, case):
    with tempfile.TemporaryDirectory(prefix="norva-sess-") as tmp:
        home = os.path.join(tmp, "home")
        os.mkdir(home)
        env = {k: v for k, v in os.environ.items() if not k.startswith("DD_")}
        env.update({"HOME": home, "NORVAIP": "-", "TERM": "dumb", "NORVA": binary,
                    "SESSDIR": sessdir, "LC_ALL": "C"})
        env.update(case["env"])
        for k in case["unset"]:
            env.pop(k, None)
        for cmd in case["setup"]:
            subprocess.run(cmd, shell=True, cwd=tmp, env=env, check=True)
        text = "\n".join(case["stdin"]) + ("" if case["noeol"] else "\n")
        if not case["stdin"]:
            text = ""
        p = subprocess.run([binary] + case["args"], input=text.encode(case["encoding"]),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=tmp, env=env,
                           timeout=120)
        out = p.stdout.decode(case["encoding"], errors="replace").split("\n")
        if out and out[-1] == "":
            out.pop()
        errors = []
        if case["stdout"] is not None and out != case["stdout"]:
            diff = difflib.unified_diff(case["stdout"], out, "expected", "actual", lineterm="")
            errors.append("stdout differs:\n" + "\n".join(diff))
        if p.returncode != case["status"]:
            errors.append(f"exit status {p.returncode}, expected {case['status']}")
        if p.stderr and b"Sanitizer" in p.stderr or b"runtime error" in p.stderr:
            errors.append("sanitizer report:\n" + p.stderr.decode("latin-1"))
        for name, lines in case["files"].items():
            fp = os.path.join(tmp, name)
            if not os.path.exists(fp):
                errors.append(f"file {name} missing")
                continue
            with open(fp, "rb") as f:
                got = f.read().decode(case["encoding"], errors="replace").split("\n")
            if got and got[-1] == "":
                got.pop()
            if got != lines:
                diff = difflib.unified_diff(lines, got, "expected", "actual", lineterm="")
                errors.append(f"file {name} differs:\n" + "\n".join(diff))
        for cmd in case["check"]:
            r = subprocess.run(cmd, shell=True, cwd=tmp, env=env, capture_output=True)
            if r.returncode != 0:
                errors.append(f"check failed: {cmd}\n{r.stdout.decode('latin-1')}"
                              f"{r.stderr.decode('latin-1')}")
        return errors


def main():
    binary, path = os.path.abspath(sys.argv[1]), sys.argv[2]
    sessdir = os.path.dirname(os.path.abspath(path))
    failed = 0
    cases = parse(path)
    for case in cases:
        errors = run_case(binary, sessdir, case)
        if errors:
            failed += 1
            print(f"FAIL {case['name']}")
            for e in errors:
                print("  " + e.replace("\n", "\n  "))
        else:
            print(f"ok   {case['name']}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
