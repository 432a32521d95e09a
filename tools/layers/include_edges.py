#!/usr/bin/env python3
"""The include edges between the sub-folders of libraries, checked against a committed list.

  include_edges.py check LIST ROOT     fails on an edge the list lacks or a line no include makes
  include_edges.py list LIST ROOT      prints the edges of the libraries LIST names, in its form
  include_edges.py update LIST ROOT    takes off LIST the edges that went and lowers its limits to
                                       the mutual pairs left; refused while an edge is new

A library's sub-folder is the first folder of a file's path below the library, after a leading
src/ or include/ ("(top)" for a file directly there). Tests, test support, benchmarks and
resources are not counted. An include is followed to the library's own file it names: the one
beside the includer first, else the one whose path ends with the name (of several, the one in
the includer's sub-folder, else the one below include/); a name the library does not hold is
someone else's. LIST holds lines "LIBRARY: FROM -> TO" and "LIBRARY: mutual pairs at most N";
# starts a comment.
"""
import os
import re
import sys
from collections import defaultdict

SOURCES = (".c", ".cc", ".cpp", ".h", ".hh", ".hpp", ".inc")
SKIPPED = {"tests", "testsupport", "bench", "res", "golden"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def files_of(root, library):
    base = os.path.join(root, library)
    found = []
    for folder, subs, names in os.walk(base):
        subs[:] = sorted(s for s in subs if s not in SKIPPED and not s.startswith("."))
        for name in sorted(names):
            if name.endswith(SOURCES):
                path = os.path.relpath(os.path.join(folder, name), base)
                found.append(path.replace(os.sep, "/"))
    return found


def sub_folder(path):
    parts = path.split("/")
    if parts[0] in ("src", "include") and len(parts) > 1:
        parts = parts[1:]
    return parts[0] if len(parts) > 1 else "(top)"


def edges_of(root, library):
    files = files_of(root, library)
    by_suffix = defaultdict(list)
    for path in files:
        parts = path.split("/")
        for i in range(len(parts)):
            by_suffix["/".join(parts[i:])].append(path)
    known = set(files)
    edges = set()
    for path in files:
        with open(os.path.join(root, library, path), errors="replace") as f:
            text = f.read()
        here = os.path.dirname(path)
        for _, name in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(here, name)).replace(os.sep, "/")
            if beside in known:
                target = beside
            else:
                candidates = by_suffix.get(os.path.normpath(name).replace(os.sep, "/"), [])
                if not candidates:
                    continue
                same = [c for c in candidates if sub_folder(c) == sub_folder(path)]
                headers = [c for c in candidates if c.startswith("include/")]
                target = (same or headers or candidates)[0]
            a, b = sub_folder(path), sub_folder(target)
            if a != b:
                edges.add((a, b))
    return edges


def read_list(path):
    edges, limits, order = defaultdict(set), {}, []
    edge = re.compile(r"^(\S+):\s*(\S+)\s*->\s*(\S+)$")
    limit = re.compile(r"^(\S+):\s*mutual pairs at most\s+(\d+)$")
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if m := edge.match(line):
                edges[m.group(1)].add((m.group(2), m.group(3)))
            elif m := limit.match(line):
                limits[m.group(1)] = int(m.group(2))
            else:
                sys.exit(f"{path}:{number}: not an edge nor a limit: {line}")
            library = line.split(":", 1)[0]
            if library not in order:
                order.append(library)
    return order, edges, limits


def mutual(edges):
    return sorted((a, b) for a, b in edges if a < b and (b, a) in edges)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("check", "list", "update"):
        print(__doc__.strip())
        return 0 if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help") else 2
    mode, list_path, root = sys.argv[1:]
    order, listed, limits = read_list(list_path)
    failed = False
    kept = []
    for library in order:
        if not os.path.isdir(os.path.join(root, library)):
            print(f"{library}: no such folder below {root}")
            failed = True
            continue
        found = edges_of(root, library)
        pairs = mutual(found)
        if mode in ("list", "update"):
            new = sorted(found - listed[library])
            if mode == "update" and new:
                for a, b in new:
                    print(f"{library}: {a} -> {b}: new; add it to the list by hand if it is meant")
                failed = True
            limit = limits.get(library)
            if mode == "update" and limit is not None and len(pairs) > limit:
                print(f"{library}: {len(pairs)} mutual pairs, more than {limit}")
                failed = True
            kept.append(f"{library}: mutual pairs at most {len(pairs)}")
            kept.extend(f"{library}: {a} -> {b}" for a, b in sorted(found))
            continue
        for a, b in sorted(found - listed[library]):
            print(f"{library}: {a} -> {b}: an include the list does not allow")
            failed = True
        for a, b in sorted(listed[library] - found):
            print(f"{library}: {a} -> {b}: listed, but no include makes it (take it off the list)")
            failed = True
        limit = limits.get(library)
        if limit is not None and len(pairs) > limit:
            print(f"{library}: {len(pairs)} mutual pairs, more than {limit}: "
                  + ", ".join(f"{a} <-> {b}" for a, b in pairs))
            failed = True
        print(f"{library}: {len(found)} edges, {len(pairs)} mutual pairs")
    if mode == "list":
        print("\n".join(kept))
    elif mode == "update" and not failed:
        with open(list_path) as f:
            comments = [line for line in f if line.startswith("#")]
        with open(list_path, "w") as f:
            f.write("".join(comments) + "\n".join(kept) + "\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
