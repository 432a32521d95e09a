#!/usr/bin/python3
"""Checked integer operations in a language with overflow checking: one
procedure per operation, each storing its result into r. An overflow raises
the processor's overflow interrupt. With --twin: the table of procedures
and operations the driver runs them by."""
import sys

INT_MIN, INT_MAX = -2**31, 2**31 - 1
# (procedure kind, constant): kinds name the C twin's operation.
PROCS = [("add", 0), ("sub", 0), ("mul", 0), ("neg", 0), ("abs", 0), ("shlv", 0)]
PROCS += [("addi", k) for k in (1, -1, 0, 7, -7, INT_MAX, INT_MIN)]
PROCS += [("addk", k) for k in (1, -1, 1000, INT_MAX, INT_MIN)]
PROCS += [("subk", k) for k in (0, 1, -1, 5, -5, INT_MAX, INT_MIN)]
PROCS += [("mulk", k) for k in (-1, 0, 2, 3, 1000, 65536, INT_MIN)]
PROCS += [("shlk", k) for k in (0, 1, 2, 15, 31, 32, 40)]
# Operations on two constants: (kind, left, right).
CONSTS = [("add", 1, 2), ("add", INT_MAX, 1), ("sub", 3, 5), ("sub", INT_MIN, 1),
          ("mul", 1000, 1000), ("mul", 65536, 65536), ("neg", 5, 0), ("neg", INT_MIN, 0),
          ("abs", -9, 0), ("abs", INT_MIN, 0), ("shlk", 1, 30), ("shlk", 1, 31),
          ("shlk", 0, 40), ("shlk", 3, 40), ("addi", INT_MAX, 1), ("addi", 4, -1)]
OPS = {"add": "add", "sub": "sub", "mul": "mul", "neg": "neg", "abs": "abs", "shlk": "op48",
       "shlv": "op48"}

if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    names = ["p%d" % i for i in range(len(PROCS))] + ["c%d" % i for i in range(len(CONSTS))]
    for n in names:
        print("void %s(void);" % n)
    print("static const struct op ops[] = {")
    for i, (kind, k) in enumerate(PROCS):
        print("    {p%d, OP_%s, %d, 0, 0}," % (i, kind.upper(), k))
    for i, (kind, a, b) in enumerate(CONSTS):
        print("    {c%d, OP_%s, %d, 1, %d}," % (i, kind.upper(), b, a))
    print("};")
    sys.exit(0)

print("options lang=4 level=1")
for name in ("x", "y", "r"):
    print('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
procs = [("p%d" % i, kind, None, k) for i, (kind, k) in enumerate(PROCS)]
procs += [("c%d" % i, kind, a, b) for i, (kind, a, b) in enumerate(CONSTS)]
for name, *_ in procs:
    print('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
for name, *_ in procs:
    print("entry sym=$%s linkage=31" % name)
print("file w")


def const(v):
    print("const/value v1=%d dtype=5 size=4" % v)


for name, kind, a, k in procs:
    print("entry/sym sym=$%s" % name)
    left = (lambda: const(a)) if a is not None else (lambda: print("load/sym sym=$x"))
    left()
    if kind in ("add", "sub", "mul"):
        const(k) if a is not None else print("load/sym sym=$y")
        print("%s/plain" % OPS[kind])
    elif kind in ("neg", "abs"):
        print("%s/plain" % OPS[kind])
    elif kind == "shlv":
        print("load/sym sym=$y")
        print("op48/plain")
    elif kind == "addi":
        print("addi/imm v1=%d" % k)
    elif kind in ("addk", "subk", "mulk"):
        const(k)
        print("%s/plain" % kind[:3])
    elif kind == "shlk":
        const(k)
        print("op48/plain")
    print("store/sym sym=$r")
    print("ret/plain")
    print("exit/plain")
