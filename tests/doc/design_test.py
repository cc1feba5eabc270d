#!/usr/bin/env python3
"""doc/design.md names files and code: every name it quotes must still exist.

    python3 tests/doc/design_test.py [REPO]

Each `quoted` word is checked. A path (with a "/") must exist in the repository, perhaps
with a suffix (tools/gencat), or below src/ for an include path such as frontend/display.h,
or be a file the build generates (named in CMakeLists.txt). A bare file name (screen.h)
must be the name of some file of the repository. An identifier must occur as a whole word
in src/, tests/unit/ or tools/. Anything else (what a user types, option texts, file-name
patterns) is left alone. Exit status 1, with the names, when any is gone.
"""
import glob
import os
import re
import sys

IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
PATH = re.compile(r"^[A-Za-z0-9_.\-/]+$")
FILE = re.compile(r"^[A-Za-z0-9_\-]+\.(h|cpp|py|txt|md)$")


def code_words(repo):
    words = set()
    for top in ("src", "tests/unit", "tools"):
        for d, _, files in os.walk(os.path.join(repo, top)):
            for f in files:
                if f.endswith((".h", ".cpp", ".py")):
                    with open(os.path.join(d, f), encoding="latin-1") as fh:
                        words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", fh.read()))
    return words


def path_exists(repo, p, cmake):
    p = p.rstrip("/")
    for base in (repo, os.path.join(repo, "src")):
        if os.path.exists(os.path.join(base, p)) or glob.glob(os.path.join(base, p) + ".*"):
            return True
    return p in cmake  # a file the build generates


def file_names(repo):
    names = set()
    for d, dirs, files in os.walk(repo):
        dirs[:] = [x for x in dirs if not x.startswith((".", "build"))]
        names.update(files)
    return names


def missing_names(repo):
    with open(os.path.join(repo, "doc", "design.md"), encoding="utf-8") as fh:
        text = fh.read()
    with open(os.path.join(repo, "CMakeLists.txt"), encoding="utf-8") as fh:
        cmake = fh.read()
    words = code_words(repo)
    files = file_names(repo)
    missing = []
    for q in sorted(set(re.findall(r"`([^`\n]+)`", text))):
        q = q.strip()
        if q.endswith("()"):
            q = q[:-2]
        if q.startswith("msg::"):
            continue  # a message's name stands for any entry of the catalogue
        if "/" in q and PATH.match(q):
            if not path_exists(repo, q, cmake):
                missing.append(q)
        elif FILE.match(q):
            if q not in files:
                missing.append(q)
        elif IDENT.match(q):
            if q not in words:
                missing.append(q)
    return missing


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    missing = missing_names(repo)
    for name in missing:
        print(f"doc/design.md names `{name}`, which the repository no longer has")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
