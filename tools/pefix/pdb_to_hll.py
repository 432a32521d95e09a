#!/usr/bin/python3
"""pdb_to_hll.py M.EXE M.PDB OUT.EXE [PEFIX]: writes the procedures, line
tables and source files that llvm-pdbutil reads from M.PDB as one level-5 HLL
unit (NB04) into a copy of M.EXE, through `pefix graft` at the debug
directory's file offset. PEFIX defaults to build/bin/pefix."""
import os
import re
import subprocess
import sys
import tempfile

import pefile

import pdbutil_dump

LEVEL = 5


def fail(text):
    pdbutil_dump.fail("pdb_to_hll", text)


def procedures_of(lines):
    """Procedures {segment, offset, size, name} of the Symbols section, offsets
    relative to their section."""
    procedures = []
    for line in lines:
        m = re.match(r"^\s+\d+ \| S_[GL]PROC32 \[size = \d+\] `(.*)`$", line)
        if m:
            procedures.append({"name": m.group(1)})
            continue
        m = re.match(r"^\s+parent = \d+, end = \d+, addr = (\d+):(\d+), code size = (\d+)",
                     line)
        if m and procedures and "offset" not in procedures[-1]:
            procedures[-1].update(segment=int(m.group(1)), offset=int(m.group(2)),
                                  size=int(m.group(3)))
    return [p for p in procedures if "offset" in p]


def description(pe, blocks, procedures, global_names):
    text = next(s for s in pe.sections if s.Name.rstrip(b"\0") == b".text")
    text_size = text.Misc_VirtualSize or text.SizeOfRawData
    files = []
    for block in blocks:
        if block["file"] not in files:
            files.append(block["file"])
    out = ["nb graft NB04 hll", "version %d" % LEVEL, "module 1 m 1:0:%d" % text_size]
    out.append("files 1 " + " ".join(files))
    for p in procedures:
        out.append("proc 1 %d %d %s" % (p["offset"], p["size"], p["name"]))
        if p["name"] in global_names:
            out.append("public 1 %d %d _%s" % (p["offset"], p["segment"], p["name"]))
    base = pe.OPTIONAL_HEADER.ImageBase + text.VirtualAddress
    for block in blocks:
        number = files.index(block["file"]) + 1
        entries = " ".join("%d:%d:%d" % (line, number, offset - block["start"])
                           for offset, line in block["rows"])
        out.append("lines 1 %d %s" % (base + block["start"], entries))
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) not in (4, 5):
        fail("usage: pdb_to_hll.py M.EXE M.PDB OUT.EXE [PEFIX]")
    exe, pdb, output = sys.argv[1:4]
    pefix = sys.argv[4] if len(sys.argv) == 5 else os.path.join("build", "bin", "pefix")
    pe = pefile.PE(exe)
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DEBUG"]]
    if directory.VirtualAddress == 0:
        fail("%s has no debug directory" % exe)
    offset = pe.get_offset_from_rva(directory.VirtualAddress)
    parts = pdbutil_dump.sections("pdb_to_hll", pdb, "-symbols")
    blocks = pdbutil_dump.line_blocks(parts["Lines"])
    procedures = procedures_of(parts["Symbols"])
    if not blocks or not procedures:
        fail("no line blocks or procedures in %s" % pdb)
    global_names = set(re.findall(r"S_GPROC32 \[size = \d+\] `(.*)`", "\n".join(parts["Symbols"])))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(description(pe, blocks, procedures, global_names))
        name = f.name
    try:
        subprocess.run([pefix, "graft", exe, "0x%x" % offset, name, output], check=True)
    except subprocess.CalledProcessError:
        fail("pefix graft failed")
    finally:
        os.unlink(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
