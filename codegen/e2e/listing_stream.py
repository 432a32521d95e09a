#!/usr/bin/python3
"""The instruction stream of a disassembly (GNU objdump or llvm-objdump, Intel
syntax, without raw bytes): one line per instruction, mnemonic and operands in
lower case without blanks, numbers as N (a negative immediate too), "ds:" and symbol comments dropped,
alignment nops left out.
  listing_stream.py < DISASSEMBLY"""
import re
import sys

for line in sys.stdin:
    m = re.match(r"^\s*[0-9a-f]+:\s+(\S.*)$", line)
    if not m:
        continue
    text = re.sub(r"<[^>]*>", "", m.group(1)).lower().replace("ds:", "")
    parts = text.split(None, 1)
    if not parts or parts[0] == "nop":
        continue
    operands = parts[1] if len(parts) > 1 else ""
    operands = re.sub(r"\b(0x[0-9a-f]+|[0-9a-f]*[0-9][0-9a-f]*)\b", "N", operands)
    operands = re.sub(r"\[N\]", "N", re.sub(r"\s+", "", operands))
    # A negative immediate: GNU prints its 32-bit pattern, llvm its value.
    operands = re.sub(r"(^|,)-N", r"\1N", operands)
    print((parts[0] + " " + operands).strip())
