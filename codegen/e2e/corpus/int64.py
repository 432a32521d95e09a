#!/usr/bin/python3
"""64-bit integers, signed (data type 5) and unsigned (6): and, or, xor,
add, subtract, multiply, negation and complement of a and b into w[], the six
relations as values into r[] and as branches into j[]."""
import sys

LEVEL = int(sys.argv[1]) if len(sys.argv) > 1 else 1
print("options lang=4 level=%d" % LEVEL)
print('declare sym=$wide class=10 dtype=14 name="wide"')
for name, dtype in (("sa", 5), ("sb", 5), ("ua", 6), ("ub", 6)):
    print('declare sym=$%s class=6 dtype=%d size=8 align=8 name="%s"' % (name, dtype, name))
for k in range(14):
    print('declare sym=$w%d class=6 dtype=%d size=8 align=8 name="w%d"' % (k, 5 + k // 7, k))
for k in (14, 15):
    print('declare sym=$w%d class=6 dtype=%d size=8 align=8 name="w%d"' % (k, k - 9, k))
print('declare sym=$has_mul class=6 dtype=5 size=4 align=4 name="has_mul"')
for k in range(24):
    print('declare sym=$r%d class=6 dtype=5 size=4 align=4 name="r%d"' % (k, k))
print("entry sym=$wide linkage=31")
print("file w")
print("entry/sym sym=$wide")
for k, (a, b) in enumerate((("sa", "sb"), ("ua", "ub"))):
    for j, op in enumerate(("and", "or", "xor", "add", "sub")):
        print("load/sym sym=$%s" % a)
        print("load/sym sym=$%s" % b)
        print("%s/plain" % op)
        print("store/sym sym=$w%d" % (7 * k + j))
    for j, op in enumerate(("neg", "op97")):
        print("load/sym sym=$%s" % a)
        print("%s/plain" % op)
        print("store/sym sym=$w%d" % (7 * k + 5 + j))
# Products: a run-time routine below back-end level 2, in line from it.
for k, (a, b) in enumerate((("sa", "sb"), ("ua", "ub"))):
    print("load/sym sym=$%s" % a)
    print("load/sym sym=$%s" % b)
    print("mul/plain")
    print("store/sym sym=$w%d" % (14 + k))
print("const/value v1=1 dtype=5 size=4")
print("store/sym sym=$has_mul")
label = 1
for k, (a, b) in enumerate((("sa", "sb"), ("ua", "ub"))):
    for j, op in enumerate(range(18, 24)):
        print("load/sym sym=$%s" % a)
        print("load/sym sym=$%s" % b)
        print("op%d/plain" % op)
        print("store/sym sym=$r%d" % (6 * k + j))
        r = "r%d" % (12 + 6 * k + j)
        print("const/value v1=0 dtype=5 size=4")
        print("store/sym sym=$%s" % r)
        print("load/sym sym=$%s" % a)
        print("load/sym sym=$%s" % b)
        print("op%d/plain" % op)
        print("jf/jump v1=%d" % label)
        print("const/value v1=1 dtype=5 size=4")
        print("store/sym sym=$%s" % r)
        print("label/labelref label=%d" % label)
        label += 1
print("ret/plain")
print("exit/plain")
