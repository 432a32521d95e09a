#!/usr/bin/python3
"""Turns an assembler listing (-A) into text llvm-ml reads, by fixed rules:
segment attributes go (the code segment becomes .code), group and assume
lines go, real constants become real4/real8 (one that begins with a letter
the hexadecimal integer of the same bytes), extrn becomes extern, a
communal item an extern, "offset FLAT:" loses FLAT (and in data directives
the offset word), a pushed address is written as its push-immediate bytes,
"end X" loses its entry name, a segment override goes after the size text,
and names that llvm-ml takes for 64-bit registers get a trailing "_".
  listing_filter.py IN.asm OUT.asm"""
import re
import sys

# Names that are registers only in 64-bit code; llvm-ml refuses them as names.
WIDE_REGISTERS = re.compile(r"\b(r(?:[89]|1[0-5])[dwb]?|r[abcd]x|r[sd]i|r[sb]p|rip|[sd]il|[sb]pl|"
                            r"[xy]mm(?:[0-9]|1[0-5]))\b")
OVERRIDE = re.compile(r"\b(SS|FS|GS):((?:byte|word|dword|fword|qword|tbyte) ptr )")
SEGMENT = re.compile(r"^(\S+)\tsegment\b")
DROPPED = re.compile(r"^\S*CODE32\tends$|^\S+\tgroup ")
REAL = re.compile(r"^(\S*\t)(dd|dq) 0?([0-9a-f]+r)(\t.*)?$")
COMM = re.compile(r"^comm\t([^:]+:[a-z]+)")
DATA_OFFSET = re.compile(r"^(\S*\t)(dd|df)[ \t](.*)offset FLAT: ?(.*)$")
PUSH_OFFSET = re.compile(r"^\tpush\toffset FLAT: ?(.*)$")
FLAT = re.compile(r"offset FLAT: ?")
END = re.compile(r"^end\t.*")


def rename_wide_registers(line):
    """Renames such names outside quoted strings."""
    if '"' not in line:
        return WIDE_REGISTERS.sub(r"\1_", line)
    parts = line.split('"')
    for i in range(0, len(parts), 2):
        parts[i] = WIDE_REGISTERS.sub(r"\1_", parts[i])
    return '"'.join(parts)


def filter_lines(lines):
    out = []
    for line in lines:
        line = rename_wide_registers(line)
        if ":" in line:
            line = OVERRIDE.sub(r"\2\1:", line)
        m = SEGMENT.match(line)
        if m:
            # The code segment needs llvm-ml's .code to be executable.
            code = m.group(1).endswith("CODE32")
            out.append(".code" if code else m.group(1) + "\tsegment")
            continue
        if DROPPED.match(line):
            continue
        # Real constants: llvm-ml reads them in real4/real8, without a
        # leading 0.
        m = REAL.match(line)
        if m and len(m.group(3)) in (9, 17):
            if m.group(3)[0].isdigit():
                line = m.group(1) + ("real4 " if m.group(2) == "dd" else "real8 ") + m.group(3)
            else:
                line = m.group(1) + m.group(2) + " 0" + m.group(3)[:-1] + "h"
        if line.startswith("\tassume\t"):
            continue
        if line.startswith("\textrn\t"):
            line = "\textern\t" + line[len("\textrn\t"):]
        m = COMM.match(line)
        if m:
            line = "\textern\t" + m.group(1)
        if line.startswith("end\t"):
            line = END.sub("end", line)
        if "offset FLAT:" in line:
            m = DATA_OFFSET.match(line)
            if m:
                line = m.group(1) + m.group(2) + " " + m.group(3) + m.group(4)
            m = PUSH_OFFSET.match(line)
            if m:
                out += ["\tdb 68h", "\tdd " + m.group(1)]
                continue
            line = FLAT.sub("offset ", line)
        out.append(line)
    return out


def main():
    text = open(sys.argv[1], "rb").read().decode("latin-1")
    open(sys.argv[2], "w", encoding="latin-1").write("\r\n".join(filter_lines(text.split("\r\n"))))


if __name__ == "__main__":
    main()
