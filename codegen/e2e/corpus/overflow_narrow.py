#!/usr/bin/python3
"""Checked operations on 1- and 2-byte values in a language with overflow
checking: each works at its value's size, so its overflow flag is its own
and the overflow interrupt comes exactly when the result leaves the range
of the size; a byte multiplication takes no overflow action. One procedure
per operation and size stores into r1 or r2. With --twin: the table the
driver runs them by. A first argument 2 or 3 gives the unit's level."""
import sys

LEVEL = int(sys.argv[1]) if len(sys.argv) > 1 and sys.argv[1].isdigit() else 1

RANGE = {1: (-128, 127), 2: (-32768, 32767)}
PROCS = []
for size in (1, 2):
    lo, hi = RANGE[size]
    PROCS += [(size, kind, 0) for kind in ("add", "sub", "mul", "neg", "shlv")]
    PROCS += [(size, "addi", k) for k in (1, -1, 7, -7, hi, lo)]
    PROCS += [(size, "addk", k) for k in (1, -1, 100, hi, lo)]
    PROCS += [(size, "subk", k) for k in (1, -1, 5, -5, hi, lo)]
    PROCS += [(size, "mulk", k) for k in (-1, 2, 3, 100)]
    PROCS += [(size, "shlk", k) for k in (1, 2, 7, 8 * size - 1, 8 * size, 40)]

if "--twin" in sys.argv[1:]:
    for i in range(len(PROCS)):
        print("void p%d(void);" % i)
    print("static const struct op ops[] = {")
    for i, (size, kind, k) in enumerate(PROCS):
        print("    {p%d, %d, OP_%s, %d}," % (i, size, kind.upper(), k))
    print("};")
    sys.exit(0)

print("options lang=4 level=%d" % LEVEL)
for size in (1, 2):
    for name in ("x", "y", "r"):
        print('declare sym=$%s%d class=6 dtype=5 size=%d align=%d name="%s%d"' %
              (name, size, size, size, name, size))
for i in range(len(PROCS)):
    print('declare sym=$p%d class=10 dtype=14 name="p%d"' % (i, i))
for i in range(len(PROCS)):
    print("entry sym=$p%d linkage=31" % i)
print("file w")
OPS = {"add": "add", "sub": "sub", "mul": "mul", "addk": "add", "subk": "sub", "mulk": "mul"}
for i, (size, kind, k) in enumerate(PROCS):
    print("entry/sym sym=$p%d" % i)
    print("load/sym sym=$x%d" % size)
    if kind in ("add", "sub", "mul"):
        print("load/sym sym=$y%d" % size)
        print("%s/plain" % OPS[kind])
    elif kind in ("addk", "subk", "mulk"):
        print("const/value v1=%d dtype=5 size=%d" % (k, size))
        print("%s/plain" % OPS[kind])
    elif kind == "neg":
        print("neg/plain")
    elif kind == "addi":
        print("addi/imm v1=%d" % k)
    elif kind == "shlv":
        print("load/sym sym=$y%d" % size)
        print("op48/plain")
    else:  # shlk
        print("const/value v1=%d dtype=5 size=%d" % (k, size))
        print("op48/plain")
    print("store/sym sym=$r%d" % size)
    print("ret/plain")
    print("exit/plain")
