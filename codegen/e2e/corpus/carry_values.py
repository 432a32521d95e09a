#!/usr/bin/python3
"""Relations as 0/1 values, built before the addition, subtraction,
increment or decrement that takes them: x == 0, x != 0, the four unsigned
relations and a signed one, added to and subtracted from a register value
on either side, a constant added or subtracted, and a value in memory.
Results go to res, one 4-byte slot each, in the order of the twin table
(--twin writes it for C)."""
import sys

RELS = ("eq0", "ne0", "ltu", "geu", "gtu", "leu", "lts")
FORMS = [("v+r", 0), ("v-r", 0), ("vt+r", 0), ("vt-r", 0), ("w+r", 0), ("w-r", 0)]
FORMS += [("r+vt", 0), ("r-vt", 0), ("r+w", 0), ("r-w", 0), ("u+r", 0)]
FORMS += [("r+k", k) for k in (1, -1, 7, -7, -2147483648)]
FORMS += [("r-k", k) for k in (1, 5, -5)]
CASES = [(r, f, k) for r in RELS for f, k in FORMS]

if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    print("#define CASE_COUNT %d" % len(CASES))
    print("static const struct {\n  const char *rel, *form;\n  int k;\n} cases[CASE_COUNT] = {")
    for r, f, k in CASES:
        print('    {"%s", "%s", %s},' % (r, f, "(-2147483647 - 1)" if k == -2147483648 else k))
    print("};")
    sys.exit(0)

print("options lang=5 level=1")
print("type type=&i4 size=4 dtype=5")
print('declare sym=$cv class=10 dtype=14 name="cv"')
for name, dtype in (("x", 5), ("a", 6), ("b", 6), ("s", 5), ("t", 5), ("u", 5)):
    print('declare sym=$%s class=6 dtype=%d size=4 align=4 name="%s"' % (name, dtype, name))
print('declare sym=$res class=6 dtype=13 size=%d align=4 name="res"' % (4 * len(CASES)))
print("entry sym=$cv linkage=31")
print("file w")
print("entry/sym sym=$cv")


def relation(r):
    if r in ("eq0", "ne0"):
        print("load/sym sym=$x")
        print("const/value v1=0 dtype=5 size=4")
        print("op%d/plain" % (18 if r == "eq0" else 23))
    elif r == "lts":
        print("load/sym sym=$s")
        print("load/sym sym=$t")
        print("op22/plain")
    else:
        print("load/sym sym=$a")
        print("load/sym sym=$b")
        print("op%d/plain" % {"geu": 19, "gtu": 20, "leu": 21, "ltu": 22}[r])


def value(height):
    """u * 3, then + 1, then * 5."""
    print("load/sym sym=$u")
    print("const/value v1=3 dtype=5 size=4")
    print("mul/plain")
    if height > 0:
        print("addi/imm v1=1")
    if height > 1:
        print("const/value v1=5 dtype=5 size=4")
        print("mul/plain")


HEIGHTS = {"v": 0, "vt": 1, "w": 2}
for i, (r, f, k) in enumerate(CASES):
    left, sign, right = f.partition("+") if "+" in f else f.partition("-")
    if left in HEIGHTS:
        value(HEIGHTS[left])
        relation(r)
    elif left == "u":
        print("load/sym sym=$u")
        relation(r)
    elif right in HEIGHTS:
        relation(r)
        value(HEIGHTS[right])
    else:
        relation(r)
        if sign == "-":
            print("const/value v1=%d dtype=5 size=4" % k)
    if right == "k" and sign == "+":
        print("addi/imm v1=%d" % k)
    else:
        print("add/plain" if sign == "+" else "sub/plain")
    print("store/ref sym=$res type=&i4 offset=%d" % (4 * i))
print("ret/plain")
print("exit/plain")
