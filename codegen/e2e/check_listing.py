#!/usr/bin/python3
"""The assembler listing of a unit against its ELF object: after
listing_filter.py it assembles with llvm-ml, every name the assembled
listing leaves undefined is one the object leaves undefined (or common)
too, and each allocated data section of the object relocates the fields the
listing's segment of that name relocates, and holds its bytes (relocated
fields left out).
  check_listing.py ELF_OBJECT LISTING WORK_PREFIX"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listing_data  # noqa: E402
import listing_filter  # noqa: E402


def run(*args):
    return subprocess.run(args, capture_output=True, text=True)


def unresolved(obj, *tool):
    """Undefined and common names of an object."""
    names = set()
    r = run(*tool, obj)
    if r.returncode != 0:
        sys.exit("%s %s: %s" % (tool[0], obj, r.stderr.strip()))
    for line in r.stdout.splitlines():
        f = line.split()
        if len(f) >= 2 and f[-2] in ("U", "C"):
            names.add(f[-1])
    return names


def data_sections(elf):
    """The object's allocated, not executable sections that hold bytes."""
    names = []
    for line in run("readelf", "-SW", elf).stdout.splitlines():
        m = re.match(r"^\s*\[\s*\d+\]\s+(\S+)\s+PROGBITS\s+\S+\s+\S+\s+([0-9a-f]+)\s+\S+\s+(\S*)",
                     line)
        if m and int(m.group(2), 16) > 0 and "A" in m.group(3) and "X" not in m.group(3):
            names.append(m.group(1))
    return names


def main():
    elf, listing, prefix = sys.argv[1:4]
    text = open(listing, "rb").read().decode("latin-1")
    filtered = prefix + ".asm"
    open(filtered, "w", encoding="latin-1").write(
        "\r\n".join(listing_filter.filter_lines(text.split("\r\n"))))
    coff = prefix + ".obj"
    r = run("llvm-ml-14", "-m32", "-c", filtered, "-Fo", coff)
    if r.returncode != 0:
        sys.exit("llvm-ml: " + "\n".join((r.stdout + r.stderr).splitlines()[:20]))
    # With its format named, nm loads none of the linker plug-ins (LLVM's
    # among them: 30 ms a run) that it asks of an object of unknown format.
    known = {listing_filter.rename_wide_registers(n)
             for n in unresolved(elf, "nm", "--target=elf32-i386")}
    extra = unresolved(coff, "llvm-nm-14") - known
    if extra:
        sys.exit("names the listing leaves undefined: " + " ".join(sorted(extra)))
    m = re.search(r"^(\S*)DATA32\tsegment", text, re.M)
    data_prefix = m.group(1) if m else ""
    rename = {".data": data_prefix + "DATA32", ".rodata": data_prefix + "CONST32_RO"}
    for name in data_sections(elf):
        segment = rename.get(name, name)
        a = listing_data.section_bytes(elf, name, "objdump")
        b = listing_data.section_bytes(coff, segment, "llvm-objdump-14")
        fields = listing_data.relocated(elf, name) | listing_data.relocated(coff, segment)
        if listing_data.masked(a, fields) != listing_data.masked(b, fields):
            sys.exit("%s differs from the listing's %s:\n %s\n %s" % (name, segment, a.hex(),
                                                                    b.hex()))
        differs = listing_data.same_relocations(elf, name, coff, segment)
        if differs:
            sys.exit(differs)


if __name__ == "__main__":
    main()
