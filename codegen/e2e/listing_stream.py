#!/usr/bin/python3
"""The instruction stream of a disassembly (GNU objdump or llvm-objdump, Intel
syntax, without raw bytes): one line per instruction, mnemonic and operands in
lower case without blanks, numbers as N (a negative immediate too), "ds:" and
symbol comments dropped, alignment nops left out. With --functions NAME,...
the stream is cut at those functions' headers and given function by
function in name order (procedures with sections of their own come in
another order from the listing's).
  listing_stream.py [--functions NAME,...] < DISASSEMBLY"""
import re
import sys

functions = None
if len(sys.argv) > 2 and sys.argv[1] == "--functions":
    functions = set(sys.argv[2].split(","))
blocks = {}
current = ""
for line in sys.stdin:
    header = re.match(r"^[0-9a-f]+ <([^>+]+)>:", line)
    if header and functions is not None and header.group(1) in functions:
        current = header.group(1)
        continue
    m = re.match(r"^\s*[0-9a-f]+:\s+(\S.*)$", line)
    if not m:
        continue
    text = re.sub(r"<[^>]*>", "", m.group(1)).lower().replace("ds:", "")
    parts = text.split(None, 1)
    if not parts or parts[0] == "nop":
        continue
    operands = parts[1] if len(parts) > 1 else ""
    # A jump or call target: an address, whatever its digits.
    if (parts[0].startswith("j") or parts[0] == "call") and re.fullmatch(r"[0-9a-fx]+\s*", operands):
        operands = "N"
    operands = re.sub(r"\b(0x[0-9a-f]+|[0-9a-f]*[0-9][0-9a-f]*)\b", "N", operands)
    operands = re.sub(r"\[N\]", "N", re.sub(r"\s+", "", operands))
    # A negative immediate: GNU prints its 32-bit pattern, llvm its value.
    operands = re.sub(r"(^|,)-N", r"\1N", operands)
    blocks.setdefault(current, []).append((parts[0] + " " + operands).strip())
for name in sorted(blocks):
    if functions is not None:
        print("== " + name)
    for insn in blocks[name]:
        print(insn)
