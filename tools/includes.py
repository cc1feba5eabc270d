#!/usr/bin/env python3
"""The include graph of src/: includes that point against the dependency order, and circles.

    python3 tools/includes.py [--check] [SRC]

Folders rank app > frontend > command, edit, files, services > store; a file may include from its
own rank or below, and below the front end only frontend/display.h of it; any file may
include services/msg.h, the generated message names. A circle is a set
of files (a header and its source counted as one) that reach each other through includes.
With --check the exit status is 1 when an include points upward.
"""
import os
import re
import sys

RANK = {"store": 0, "command": 1, "edit": 1, "files": 1, "services": 1, "frontend": 2, "app": 3}
# Headers any folder may include: the bridge to the front end, and the generated names of
# the message catalogue (data, no code), which the store uses for the messages it returns.
ALLOWED = {"frontend/display.h", "services/msg.h"}


def read_graph(root):
    edges = {}
    for d, _, files in os.walk(root):
        for f in files:
            if f.endswith((".h", ".cpp")):
                path = os.path.join(d, f)
                with open(path, encoding="latin-1") as fh:
                    edges[os.path.relpath(path, root)] = re.findall(r'^#include "([^"]+)"', fh.read(), re.M)
    return edges


def upward(edges):
    rank = lambda p: RANK.get(p.split("/")[0], 0)
    return [(a, b) for a, bs in sorted(edges.items()) for b in bs if rank(b) > rank(a) and b not in ALLOWED]


def circles(edges):
    unit = lambda p: os.path.splitext(p)[0]
    g = {}
    for a, bs in edges.items():
        g.setdefault(unit(a), set()).update(unit(b) for b in bs if unit(b) != unit(a))
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):  # Tarjan's strongly connected components
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(g.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                found.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(g):
        if v not in index:
            visit(v)
    return sorted(found)


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    edges = read_graph(args[0] if args else os.path.join(os.path.dirname(__file__), "..", "src"))
    up = upward(edges)
    ranks = sorted(set(RANK.values()), reverse=True)
    order = " > ".join(", ".join(sorted(f for f, r in RANK.items() if r == k)) for k in ranks)
    print(f"rank: {order}")
    print(f"upward includes: {len(up)}")
    for a, b in up:
        print(f"  {a} -> {b}")
    cs = circles(edges)
    print(f"include circles: {len(cs)}")
    for c in cs:
        print(f"  {len(c)} files: {' '.join(c)}")
    return 1 if up and "--check" in sys.argv else 0


if __name__ == "__main__":
    sys.exit(main())
