#!/usr/bin/env python3
"""The manual page norva(1): groff formats it without a warning, `cmake --install` puts it
under share/man/man1, and `man norva` finds it there through MANPATH; the example profile
that the page names is installed under share/doc/norva.

Usage: manpage_test.py CMAKE BUILD_DIR SOURCE_PAGE
"""
import os
import subprocess
import sys
import tempfile


def main():
    cmake, build, page = sys.argv[1], sys.argv[2], sys.argv[3]
    errors = []
    env = dict(os.environ, LC_ALL="C", MANWIDTH="80")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)

    r = subprocess.run(["groff", "-man", "-Tascii", "-ww", "-z", page], capture_output=True,
                       env=env)
    if r.returncode != 0 or r.stderr:
        errors.append("groff warns:\n" + r.stderr.decode("latin-1"))

    with tempfile.TemporaryDirectory(prefix="norva-man-") as prefix:
        r = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True)
        if r.returncode != 0:
            errors.append("cmake --install failed:\n" + r.stderr.decode("latin-1"))
        example = os.path.join(os.path.dirname(page), "norvapp.example")
        installed_example = os.path.join(prefix, "share", "doc", "norva", "norvapp.example")
        if not os.path.isfile(installed_example):
            errors.append("not installed: share/doc/norva/norvapp.example")
        else:
            with open(installed_example, "rb") as a, open(example, "rb") as b:
                if a.read() != b.read():
                    errors.append("the installed example profile differs from doc/norvapp.example")
        installed = os.path.join(prefix, "share", "man", "man1", "norva.1")
        if not os.path.isfile(installed):
            errors.append("not installed: share/man/man1/norva.1")
        else:
            with open(installed, "rb") as a, open(page, "rb") as b:
                if a.read() != b.read():
                    errors.append("the installed page differs from doc/norva.1")
            env["MANPATH"] = os.path.join(prefix, "share", "man")
            r = subprocess.run(["man", "-P", "cat", "norva"], capture_output=True, env=env)
            text = r.stdout.decode("latin-1")
            if r.returncode != 0:
                errors.append("man norva failed:\n" + r.stderr.decode("latin-1"))
            for want in ("NORVA(1)", "SYNOPSIS", "Line mode", "NORVAIP", "DD_name", ".norvapp",
                         "zoB.dmp", "zob.log", "EXIT STATUS",
                         "norvapp.example", "retrieve"):
                if want not in text:
                    errors.append(f"man norva does not show {want!r}")

    for e in errors:
        print("FAIL " + e)
    print(f"{0 if errors else 1} passed, {1 if errors else 0} failed")
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
