#!/usr/bin/python3
"""Compares a data section of the back end's ELF object with the segment of
the same data in the object llvm-ml made from the listing: both relocate
the same fields the same way, and the bytes of relocated fields are left
out on both sides.
  listing_data.py ELF_OBJECT ELF_SECTION COFF_OBJECT COFF_SECTION"""
import functools
import re
import subprocess
import sys

RELOCATIONS_HEAD = re.compile(r"^RELOCATION RECORDS FOR \[(.*)\]:")
RELOCATION_ROW = re.compile(r"^([0-9a-f]{8}) (\S+)")
# The same relocation in ELF and in COFF terms.
KINDS = {"R_386_32": "32", "IMAGE_REL_I386_DIR32": "32", "R_386_PC32": "pc32",
         "IMAGE_REL_I386_REL32": "pc32"}


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def section_bytes(obj, section, tool):
    data = bytearray()
    for line in run(tool, "-s", "--section=" + section, obj).splitlines():
        m = re.match(r"^ ([0-9a-f]{4,}) ((?:[0-9a-f]{2,8} ?)+)", line)
        if m:
            data += bytes.fromhex(m.group(2).replace(" ", ""))
    return data


@functools.lru_cache(maxsize=None)
def relocations(obj):
    """llvm-objdump -r of the object, run once per object."""
    return run("llvm-objdump-14", "-r", obj)


def relocation_kinds(obj, section):
    """The relocated fields of the section (llvm-objdump -r): offset, kind."""
    fields = {}
    inside = False
    for line in relocations(obj).splitlines():
        m = RELOCATIONS_HEAD.match(line)
        if m:
            inside = m.group(1) in (section, ".rel" + section)
            continue
        m = RELOCATION_ROW.match(line)
        if inside and m:
            fields[int(m.group(1), 16)] = KINDS.get(m.group(2), m.group(2))
    return fields


def relocated(obj, section):
    """Offsets of relocated fields of the section."""
    return set(relocation_kinds(obj, section))


def same_relocations(elf, elf_section, coff, coff_section):
    """None when both sections relocate the same fields the same way, else
    what differs."""
    a = relocation_kinds(elf, elf_section)
    b = relocation_kinds(coff, coff_section)
    if a == b:
        return None
    show = lambda d: " ".join("%x:%s" % (o, k) for o, k in sorted(d.items())) or "none"
    return "relocated fields of %s: %s; of the listing's %s: %s" % (elf_section, show(a),
                                                                     coff_section, show(b))


def masked(data, offsets):
    data = bytearray(data)
    for o in offsets:
        data[o:o + 4] = b"\0\0\0\0"
    return bytes(data)


def main():
    elf, elf_section, coff, coff_section = sys.argv[1:5]
    a = section_bytes(elf, elf_section, "objdump")
    b = section_bytes(coff, coff_section, "llvm-objdump-14")
    fields = relocated(elf, elf_section) | relocated(coff, coff_section)
    if not a:
        sys.exit("no bytes in %s of %s" % (elf_section, elf))
    if masked(a, fields) != masked(b, fields):
        sys.exit("%s %s: %s\n%s %s: %s" % (elf, elf_section, a.hex(), coff, coff_section, b.hex()))
    differs = same_relocations(elf, elf_section, coff, coff_section)
    if differs:
        sys.exit(differs)


if __name__ == "__main__":
    main()
