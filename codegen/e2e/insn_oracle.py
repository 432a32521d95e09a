#!/usr/bin/python3
"""The instruction table against the processor: every integer row is run
under qemu-i386 over a table of operands, with the flags preset both ways,
and what it did to ZF, SF, OF, CF and the registers is compared with the
row's cc_effect and implicit_regs.

  insn_oracle.py INSN_TABLE_CPP WORK_DIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ZF, SF, OF, CF = 0x40, 0x80, 0x800, 0x01
GROUPS = ((ZF, "ZF"), (SF, "SF"), (OF, "OF"), (CF, "CF"))
PRESETS = (0x8C3, 0x002)  # all four set, all four clear (bit 1 is always set)
# Register codes of the table and their names; esp is left alone.
REGS = {1: "eax", 2: "ebx", 3: "ecx", 4: "edx", 5: "edi", 6: "esi", 7: "ebp"}
INITIAL = {1: 0x11111111, 2: 0x22222222, 3: 0x33333333, 4: 0x44444444, 5: 0x55555555,
           6: 0x66666666, 7: 0x77777777}
VALUES = (0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x12345678, 0xFFFF0080, 0x5A)
NAMES8 = {1: "al", 2: "bl", 3: "cl", 4: "dl"}
NAMES16 = {1: "ax", 2: "bx", 3: "cx", 4: "dx", 5: "di", 6: "si", 7: "bp"}


def parse_table(path):
    rows = {}
    pat = re.compile(r'\{"([^"]*)", (0x[0-9a-f]+), \{[^}]*\}, (0x[0-9a-f]+), (0x[0-9a-f]+), '
                     r'\{(0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)\}, '
                     r'\d+, \d+, -?\d+\}, // (\d+)')
    for line in open(path):
        m = pat.search(line)
        if m:
            rows[int(m.group(9))] = {
                "mnemonic": m.group(1), "flags": int(m.group(2), 16),
                "def_slots": int(m.group(3), 16), "implicit": int(m.group(4), 16),
                "cc": [int(m.group(k), 16) for k in (5, 6, 7, 8)]}
    return rows


def reg_name(code, size):
    return {1: NAMES8, 2: NAMES16}.get(size, REGS)[code]


class Case:
    """One execution: registers set, flags preset, one instruction."""

    def __init__(self, row, text, regs, written, size, result=None, count=None):
        self.row, self.text, self.regs, self.written = row, text, regs, written
        self.size, self.result, self.count = size, result, count


def mask(size):
    return (1 << (8 * size)) - 1


def cases(rows):
    """Instructions with their operands: destination ebx (bl, bx), source
    esi (dl for bytes), counts in ecx."""
    out = []
    pairs = [(a, b) for a in VALUES for b in VALUES]

    def add(row, text, regs, written, size=4, result=None, count=None):
        full = dict(INITIAL)
        full.update(regs)
        out.append(Case(row, text, full, written, size, result, count))

    alu = {1: "adc", 2: "add", 3: "and", 34: "cmp", 186: "or", 219: "sbb", 259: "sub",
           266: "xor", 261: "test"}
    for row, name in alu.items():
        for a, b in pairs:
            keep = row in (34, 261)  # compare rows write nothing
            fn = {34: lambda x, y: x - y, 261: lambda x, y: x & y}.get(row)
            add(row, "%s ebx, esi" % name, {2: a, 6: b}, set() if keep else {2}, 4,
                fn(a, b) & 0xFFFFFFFF if fn else None)
            add(row, "%s bl, dl" % name, {2: a, 4: b}, set() if keep else {2}, 1,
                fn(a & 0xFF, b & 0xFF) & 0xFF if fn else None)
        for a in VALUES:
            for imm in (-129, -128, 127, 128):
                fn = {34: lambda x, y: x - y, 261: lambda x, y: x & y}.get(row)
                add(row, "%s ebx, %d" % (name, imm), {2: a}, set() if row in (34, 261) else {2},
                    4, fn(a, imm & 0xFFFFFFFF) & 0xFFFFFFFF if fn else None)
    for row, name in {136: "inc", 43: "dec", 183: "neg", 185: "not"}.items():
        for a in VALUES:
            for size in (1, 2, 4):
                add(row, "%s %s" % (name, reg_name(2, size)), {2: a}, {2}, size)
    shifts = {"rol": 209, "ror": 212, "rcl": 198, "rcr": 201, "shl": 240, "shr": 245, "sar": 216}
    for name, first in shifts.items():
        for a in VALUES:
            for size in (1, 4):
                r = reg_name(2, size)
                for k in (2, 7, 31):
                    add(first, "%s %s, %d" % (name, r, k), {2: a}, {2}, size, count=k)
                add(first + 1, "%s %s, 1" % (name, r), {2: a}, {2}, size, count=1)
                for k in (1, 3, 31, 33):
                    add(first + 2, "%s %s, cl" % (name, r), {2: a, 3: k}, {2}, size, count=k & 31)
    for row, name in {4: "bsf", 5: "bsr"}.items():
        for b in VALUES:
            if b == 0:
                continue  # the destination is left undefined
            add(row, "%s ebx, esi" % name, {6: b}, {2}, 4, result=b)
    for row, name in {7: "btr", 8: "bts"}.items():
        for a in VALUES:
            for k in (0, 7, 31):
                add(row, "%s ebx, %d" % (name, k), {2: a}, {2})
                add(row, "%s ebx, esi" % name, {2: a, 6: k}, {2})
    for i, cc in enumerate(("a", "ae", "b", "be", "e", "g", "ge", "l", "le", "ne", "no", "ns",
                            "o", "pe", "po", "s")):
        for a in (0, 0xFFFFFFFF):
            add(223 + i, "set%s bl" % cc, {2: a}, {2}, 1)
            add(18 + i, "cmov%s ebx, esi" % cc, {2: a, 6: 0x1234}, {2})
    for a, b in pairs:
        add(133, "imul ebx, esi", {2: a, 6: b}, {2})
        add(133, "imul ebx, esi, -129", {6: b}, {2})
        add(134, "imul dl", {1: a, 4: b}, set())
        add(135, "imul esi", {1: a, 6: b}, set())
        add(182, "mul esi", {1: a, 6: b}, set())
        if b != 0:
            add(44, "div esi", {1: a, 4: 0, 6: b}, set())
            if not (a == 0x80000000 and b == 0xFFFFFFFF):
                add(132, "idiv esi", {1: a, 4: 0xFFFFFFFF if a >> 31 else 0, 6: b}, set())
    for a in VALUES:
        for row, name in {12: "cdq", 41: "cwd", 11: "cbw", 42: "cwde"}.items():
            add(row, name, {1: a}, set())
    return out


def assembly(all_cases):
    lines = [".intel_syntax noprefix", ".text", ".globl run_cases", "run_cases:", "  pushad",
             "  cld"]
    for n, c in enumerate(all_cases):
        for p, preset in enumerate(PRESETS):
            base = (2 * n + p) * 36
            for code, name in REGS.items():
                lines.append("  mov %s, 0x%x" % (name, c.regs[code]))
            lines += ["  push 0x%x" % preset, "  popfd", "  " + c.text, "  pushfd"]
            for k, code in enumerate(sorted(REGS)):
                lines.append("  mov dword ptr [results + %d], %s" % (base + 4 * k, REGS[code]))
            lines.append("  pop dword ptr [results + %d]" % (base + 28))
            lines.append("  mov dword ptr [results + %d], esp" % (base + 32))
    lines += ["  popad", "  ret", ".bss", ".globl results", "results:",
              "  .skip %d" % (len(all_cases) * 72)]
    return "\n".join(lines) + "\n"


DRIVER = r"""
#include <stdio.h>
#include <stdint.h>
extern uint32_t results[];
void run_cases(void);
int main(void) {
  run_cases();
  fwrite(results, 4, COUNT, stdout);
  return 0;
}
"""


def sign(v, size):
    return (v >> (8 * size - 1)) & 1


def check(rows, c, before, after, regs_after, esp_before, esp_after):
    errors = []
    row = rows[c.row]
    for i, (bit, name) in enumerate(GROUPS):
        effect = row["cc"][i]
        old, new = bool(before & bit), bool(after & bit)
        shift_none = c.count == 0  # a shift by nothing writes no flag
        if effect in (0x40, 0x01) or shift_none:
            if old != new:
                errors.append("%s changed (cc_effect 0x%02x)" % (name, effect))
        elif effect == 0x04:
            if new:
                errors.append("%s not cleared" % name)
        elif effect == 0x08:
            if not new:
                errors.append("%s not set" % name)
        elif effect in (0x02, 0x03, 0x12):
            if effect == 0x12 and c.count not in (None, 1):
                continue  # undefined for counts other than 1
            if name in ("ZF", "SF") and (c.result is not None or c.written):
                value = c.result
                if value is None:
                    value = regs_after[min(c.written)]
                value &= mask(c.size)
                want = value == 0 if name == "ZF" else bool(sign(value, c.size))
                if row["mnemonic"] in ("bsf", "bsr"):
                    want = c.result == 0 if name == "ZF" else new
                if new != want:
                    errors.append("%s is %d, the result 0x%x gives %d" % (name, new, value, want))
    written = set(c.written)
    for code in REGS:
        if row["implicit"] >> (2 * code - 1) & 1:
            written.add(code)
    for code, name in REGS.items():
        if code not in written and regs_after[code] != c.regs[code]:
            errors.append("%s changed from 0x%x to 0x%x" % (name, c.regs[code], regs_after[code]))
    if esp_after != esp_before:
        errors.append("esp moved")
    return errors


def main():
    # Each run in a folder of its own inside WORK, kept when a case failed.
    table = sys.argv[1]
    os.makedirs(sys.argv[2], exist_ok=True)
    work = tempfile.mkdtemp(prefix="run-", dir=sys.argv[2])
    rows = parse_table(table)
    all_cases = cases(rows)
    with open(os.path.join(work, "cases.s"), "w") as f:
        f.write(assembly(all_cases))
    count = len(all_cases) * 18
    with open(os.path.join(work, "driver.c"), "w") as f:
        f.write(DRIVER.replace("COUNT", str(count)))
    subprocess.run(["as", "--32", "-o", os.path.join(work, "cases.o"),
                    os.path.join(work, "cases.s")], check=True)
    subprocess.run(["gcc", "-m32", "-no-pie", "-Wl,-z,noexecstack", "-o",
                    os.path.join(work, "t"), os.path.join(work, "driver.c"),
                    os.path.join(work, "cases.o")], check=True)
    data = subprocess.run(["qemu-i386", os.path.join(work, "t")], capture_output=True,
                          check=True).stdout
    words = struct.unpack("<%dI" % count, data)
    failures = 0
    esp_first = words[8]
    seen = set()
    for n, c in enumerate(all_cases):
        for p, preset in enumerate(PRESETS):
            w = words[(2 * n + p) * 9:(2 * n + p + 1) * 9]
            regs_after = {code: w[k] for k, code in enumerate(sorted(REGS))}
            errors = check(rows, c, preset, w[7], regs_after, esp_first, w[8])
            if errors:
                failures += 1
                key = (c.row, tuple(errors))
                if key not in seen and len(seen) < 60:
                    seen.add(key)
                    print("row %d %s (flags 0x%x, regs %s): %s" %
                          (c.row, c.text, preset,
                           {REGS[k]: hex(v) for k, v in c.regs.items() if v != INITIAL[k]},
                           "; ".join(errors)))
    tested = sorted({c.row for c in all_cases})
    print("%d rows, %d executions, %d wrong" % (len(tested), 2 * len(all_cases), failures))
    if failures:
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
