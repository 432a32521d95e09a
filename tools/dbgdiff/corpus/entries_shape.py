#!/usr/bin/env python3
"""entries_shape.py PROGRAM: whether gcc made of tools/dbgdiff/corpus/entries.c
what its tests are about: clones of its functions beside them (lex.part.N,
score...isra.N, by nm) and blend inlined into a loop in at least
four pieces (by llvm-dwarfdump). Says what is missing and exits 1 when
something is."""
import re
import subprocess
import sys


def clones(program):
    symbols = subprocess.run(["nm", program], capture_output=True, text=True, check=True).stdout
    return sorted({m.group(1) for m in
                   re.finditer(r" t ((?:lex|score)\.\S*(?:part|isra)\.\d+\S*)", symbols)})


def blend_copies(program):
    """Each inlined copy of blend: its pieces of code."""
    dump = subprocess.run(["llvm-dwarfdump", "--debug-info", program], capture_output=True,
                          text=True, check=True).stdout
    copies = []
    for entry in dump.split("DW_TAG_inlined_subroutine")[1:]:
        attributes = entry.split("DW_TAG_")[0]
        if not re.search(r'DW_AT_abstract_origin\s+\(0x[0-9a-f]+ "blend"\)', attributes):
            continue
        pieces = [(int(a, 16), int(b, 16)) for a, b in
                  re.findall(r"\[0x([0-9a-f]+), 0x([0-9a-f]+)\)", attributes)]
        copies.append([(a, b) for a, b in pieces if b > a])
    return copies


def main():
    program = sys.argv[1]
    faults = []
    found = clones(program)
    for kind in ("part", "isra"):
        if not any("." + kind + "." in name for name in found):
            faults.append("nm lists no .%s clone of lex or score" % kind)
    copies = blend_copies(program)
    if not any(len(pieces) >= 4 for pieces in copies):
        faults.append("no inlined copy of blend in four pieces or more: %s" % copies)
    for fault in faults:
        print("%s: %s" % (program, fault))
    if faults:
        return 1
    print("%s: clones %s; blend inlined in %s pieces" % (
        program, " ".join(found), " and ".join(str(len(p)) for p in copies)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
