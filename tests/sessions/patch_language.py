#!/usr/bin/env python3
"""Copies $NORVA to OUT with the digit of its default-language marker "lAnG2" replaced
by DIGIT, as an installation does to change the start language.

  patch_language.py DIGIT OUT
"""
import os
import sys

digit, out = sys.argv[1], sys.argv[2]
with open(os.environ["NORVA"], "rb") as f:
    data = f.read()
marker = b"lAnG2\0"
if data.count(marker) != 1:
    raise SystemExit(f"patch_language: the marker occurs {data.count(marker)} times")
i = data.index(marker) + 4
with open(out, "wb") as f:
    f.write(data[:i] + digit.encode() + data[i + 1:])
os.chmod(out, 0o755)
