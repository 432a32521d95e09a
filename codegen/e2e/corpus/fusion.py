#!/usr/bin/python3
"""Stores of x OP y into x itself at optimization level 2, where they become
one instruction on memory: each case works on its own global, 4-, 2- or
1-byte, with a constant or the global y. With --twin: the same cases in C."""
import sys

INT_MIN = -2**31
# (C type, W-code size, operation, operand): operand None for unary ones,
# "y" for the global y, else a constant.
CASES = []
for c in (1, -1, 7, -5, INT_MIN):
    CASES.append(("int", 4, "addi", c))
for c in (1, 5, -3, 0):
    CASES.append(("int", 4, "sub", c))
CASES += [("int", 4, "rsub", 5), ("int", 4, "add", "y"), ("int", 4, "radd", "y"),
          ("int", 4, "sub", "y"), ("int", 4, "neg", None), ("int", 4, "compl", None)]
for c in (-0xff01, 0x7fffffff, -0x10000001, -0xff0001, 0x0f0f):
    CASES.append(("int", 4, "and", c))
for op in ("or", "xor"):
    for c in (0x100, 0x10000, 0x40000000, 0x5, 0x1001):
        CASES.append(("int", 4, op, c))
for op in ("and", "or", "xor"):
    CASES.append(("int", 4, op, "y"))
for op in ("shl", "shr", "lshr"):
    for c in (1, 5, 31, 32, 40):
        CASES.append(("int", 4, op, c))
CASES += [("short", 2, "addi", 1), ("short", 2, "add", "y"), ("short", 2, "and", -0xff01),
          ("short", 2, "or", 0x80), ("short", 2, "shr", 3), ("short", 2, "neg", None),
          ("signed char", 1, "addi", -1), ("signed char", 1, "xor", 0x41),
          ("signed char", 1, "sub", "y"), ("signed char", 1, "shl", 2)]

C = {"addi": "+", "add": "+", "radd": "+", "sub": "-", "rsub": "-", "and": "&", "or": "|",
     "xor": "^"}
W = {"add": "add", "radd": "add", "sub": "sub", "rsub": "sub", "and": "and", "or": "or",
     "xor": "xor", "shl": "op48", "shr": "op49", "lshr": "op51"}


def twin():
    for i, (ctype, size, op, k) in enumerate(CASES):
        print("%s r%d;" % (ctype, i))
    print("static void twin(int x, int y, int *want) {")
    for i, (ctype, size, op, k) in enumerate(CASES):
        v = "(%s)x" % ctype
        arg = "y" if k in ("y", None) else "%d" % k if k != INT_MIN else "(-2147483647 - 1)"
        arg = "(%s)%s" % (ctype, arg) if k == "y" else arg
        if op == "neg":
            e = "-(unsigned)%s" % v
        elif op == "compl":
            e = "~%s" % v
        elif op == "rsub":
            e = "(unsigned)%s - (unsigned)%s" % (arg, v)
        elif op in ("shl", "shr", "lshr"):
            if op == "shl":
                e = "%d > 31 ? 0 : (unsigned)%s << %d" % (k, v, min(k, 31))
            elif op == "shr":
                e = "%s >> %d" % (v, min(k, 31))
            else:
                mask = {4: "0xffffffffu", 2: "0xffffu", 1: "0xffu"}[size]
                e = "%d > 31 ? 0 : ((unsigned)%s & %s) >> %d" % (k, v, mask, min(k, 31))
        elif op in ("and", "or", "xor"):
            e = "%s %s %s" % (v, C[op], arg)
        else:
            e = "(unsigned)%s %s (unsigned)%s" % (v, C[op], arg)
        print("  want[%d] = (%s)(%s);" % (i, ctype, e))
    print("}")
    print("#define CASES %d" % len(CASES))
    print("static int got(int i) {")
    print("  switch (i) {")
    for i, (ctype, size, op, k) in enumerate(CASES):
        print("  case %d: return r%d;" % (i, i))
    print("  }\n  return 0;\n}")
    print("static void set_all(int x) {")
    for i, (ctype, size, op, k) in enumerate(CASES):
        print("  r%d = (%s)x;" % (i, ctype))
    print("}")


if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    twin()
    sys.exit(0)

print("options lang=5 level=2")
print('declare sym=$fuse class=10 dtype=14 name="fuse"')
print('declare sym=$y class=6 dtype=5 size=4 align=4 name="y"')
print('declare sym=$y2 class=6 dtype=5 size=2 align=2 name="y2"')
print('declare sym=$y1 class=6 dtype=5 size=1 align=1 name="y1"')
for i, (ctype, size, op, k) in enumerate(CASES):
    print('declare sym=$r%d class=6 dtype=5 size=%d align=%d name="r%d"' % (i, size, size, i))
print("entry sym=$fuse linkage=31")
print("file w")
print("entry/sym sym=$fuse")
for i, (ctype, size, op, k) in enumerate(CASES):
    def operand():
        if k == "y":
            print("load/sym sym=$%s" % {4: "y", 2: "y2", 1: "y1"}[size])
        else:
            print("const/value v1=%d dtype=5 size=%d" % (k, size))
    if op in ("rsub", "radd"):
        operand()
        print("load/sym sym=$r%d" % i)
    else:
        print("load/sym sym=$r%d" % i)
        if op == "addi":
            print("addi/imm v1=%d" % k)
        elif op in ("neg", "compl"):
            print("%s/plain" % op)
        else:
            operand()
    if op in W:
        print("%s/plain" % W[op])
    print("store/sym sym=$r%d" % i)
print("ret/plain")
print("exit/plain")
