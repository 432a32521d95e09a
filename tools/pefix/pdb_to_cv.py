#!/usr/bin/python3
"""pdb_to_cv.py M.EXE M.PDB OUT.EXE [PEFIX]: writes the line tables and public
symbols that llvm-pdbutil reads from M.PDB as one NB09 CodeView unit
(sstModule, sstSrcModule, sstGlobalPub) into a copy of M.EXE, through
`pefix graft-cv`: the data is appended to the file and the image's CodeView
debug directory entry points at it. PEFIX defaults to build/bin/pefix."""
import os
import re
import subprocess
import sys
import tempfile

import pefile

import pdbutil_dump

DEBUG_ENTRY_SIZE = 28
CODEVIEW = 2


def fail(text):
    pdbutil_dump.fail("pdb_to_cv", text)


def parse(parts):
    """Line blocks (see pdbutil_dump.line_blocks) and publics (segment, offset,
    name)."""
    publics = []
    name = None
    for line in parts["Public Symbols"]:
        m = re.match(r"^\s+\d+ \| S_PUB32 \[size = \d+\] `(.*)`$", line)
        if m:
            name = m.group(1)
            continue
        m = re.match(r"^\s+flags = .*addr = (\d+):(\d+)", line)
        if m and name is not None:
            publics.append((int(m.group(1)), int(m.group(2)), name))
            name = None
    return pdbutil_dump.line_blocks(parts["Lines"]), publics


def codeview_entry(pe):
    """The file offset of the image's CodeView debug directory entry."""
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DEBUG"]]
    if directory.VirtualAddress == 0:
        fail("the image has no debug directory")
    start = pe.get_offset_from_rva(directory.VirtualAddress)
    for i, entry in enumerate(getattr(pe, "DIRECTORY_ENTRY_DEBUG", [])):
        if entry.struct.Type == CODEVIEW:
            return start + i * DEBUG_ENTRY_SIZE
    fail("the image has no CodeView debug directory entry")


def description(pe, blocks, publics):
    text = next(s for s in pe.sections if s.Name.rstrip(b"\0") == b".text")
    text_size = text.Misc_VirtualSize or text.SizeOfRawData
    out = ["nb graft NB09 codeview", "module 1 m 1:0:%d" % text_size]
    files = []
    for block in blocks:
        if block["file"] not in files:
            files.append(block["file"])
    for name in files:
        out.append("cvfile 1 %s" % name)
        for block in blocks:
            if block["file"] != name:
                continue
            rows = " ".join("%d:%d" % row for row in block["rows"])
            out.append("cvblock 1 %d %d %d %s" % (block["segment"], block["start"],
                                                  block["end"], rows))
    for segment, offset, name in publics:
        out.append("cvpublic %d %d %s" % (offset, segment, name))
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) not in (4, 5):
        fail("usage: pdb_to_cv.py M.EXE M.PDB OUT.EXE [PEFIX]")
    exe, pdb, output = sys.argv[1:4]
    pefix = sys.argv[4] if len(sys.argv) == 5 else os.path.join("build", "bin", "pefix")
    pe = pefile.PE(exe)
    entry = codeview_entry(pe)
    blocks, publics = parse(pdbutil_dump.sections("pdb_to_cv", pdb, "-publics"))
    if not blocks or not publics:
        fail("no line blocks or publics in %s" % pdb)
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(description(pe, blocks, publics))
        name = f.name
    try:
        subprocess.run([pefix, "graft-cv", exe, "0x%x" % entry, name, output], check=True)
    except subprocess.CalledProcessError:
        fail("pefix graft-cv failed")
    finally:
        os.unlink(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
