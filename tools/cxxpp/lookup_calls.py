#!/usr/bin/python3
"""lookup_calls.py LOG FOLDER...: the file-lookup system calls of an `strace -f` log that name a
path in or above one of the FOLDERs (the source's folder and the include folders), which the
loader's and the platform's own calls do not.

Prints one line: `lookups N readlinks R files F folders D bound B`, where the lookups are the
open, stat, readlink and access calls on those paths, the files are the successful opens of
files (not folders), the folders are the distinct folders those calls and the FOLDERs lie in
(each with the folders above it), and the bound is D + F: an include search that reads each
folder once makes at most one call a folder beside one open a file."""
import os
import re
import sys

CALL = re.compile(r'^(?:\d+\s+)?(\w+)\((?:AT_FDCWD, )?"((?:[^"\\]|\\.)*)"(.*)\) += (-?\d+)')
LOOKUPS = {"open", "openat", "openat2", "creat", "stat", "lstat", "newfstatat", "fstatat64",
           "statx", "readlink", "readlinkat", "access", "faccessat", "faccessat2"}


def above(path):
    """PATH and every folder above it."""
    out = [path]
    while path != "/":
        path = os.path.dirname(path)
        out.append(path)
    return out


def count(log, folders):
    folders = [os.path.normpath(os.path.abspath(f)) for f in folders]
    tops = set()
    for f in folders:
        tops.update(above(f))

    def relevant(path):
        return path in tops or any(path.startswith(f + "/") for f in folders)

    lookups = readlinks = files = 0
    named = set(tops)
    with open(log) as lines:
        for line in lines:
            m = CALL.match(line)
            if not m or m.group(1) not in LOOKUPS:
                continue
            name, path, rest, result = m.group(1), m.group(2), m.group(3), int(m.group(4))
            if not path.startswith("/"):
                continue
            path = os.path.normpath(path)
            if not relevant(path):
                continue
            lookups += 1
            readlinks += name.startswith("readlink")
            named.update(above(os.path.dirname(path)))
            if name.startswith("open") and "O_DIRECTORY" not in rest and result >= 0:
                files += 1
    return lookups, readlinks, files, len(named)


def main(argv):
    if len(argv) < 3 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) > 1 else 2
    lookups, readlinks, files, named = count(argv[1], argv[2:])
    print("lookups %d readlinks %d files %d folders %d bound %d" % (
        lookups, readlinks, files, named, files + named))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
