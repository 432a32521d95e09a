#!/usr/bin/python3
"""The code listing's line comments against the object's line program: prints
the address of each listed line (the first instruction after its comment)
that no row of `llvm-dwarfdump --debug-line` starts at; exits 1 if any.
  line_rows.py CODE_LISTING OBJECT"""
import re
import subprocess
import sys


def main():
    listing, obj = sys.argv[1:3]
    listed, waiting = set(), False
    for line in open(listing, "rb").read().decode("latin-1").splitlines():
        if line.startswith("; Source "):
            waiting = True
        elif waiting and re.match(r"^[0-9a-f]{8} ", line):
            listed.add(int(line[:8], 16))
            waiting = False
    dump = subprocess.run(["llvm-dwarfdump-14", "--debug-line", obj], capture_output=True,
                          text=True, check=True).stdout
    rows = {int(m.group(1), 16) for m in re.finditer(r"^0x([0-9a-f]+) ", dump, re.M)}
    missing = sorted(listed - rows)
    for a in missing:
        print("0x%x" % a)
    if not listed or missing:
        sys.exit(1)


main()
