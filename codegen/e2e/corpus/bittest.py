#!/usr/bin/python3
"""Branches on x & mask, on (x & mask) == 0 and on (x & mask) != 0, x in
memory or in a register (x + z with z = 0), for masks of one byte at each
position, wider ones and the global y: r[i] = 1 when the branch is not taken.
With --twin: the masks as a C table."""
import sys

MASKS = (0x1, 0x80, 0x100, 0x8000, 0x10000, 0x800000, 0x1000000, -0x80000000, 0xff00, -1, 0x5,
         0x101)
FORMS = ("jt", "jf", "eq", "ne")
if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    print("static const int masks[] = {")
    for mask in MASKS:
        print("    %s," % ("(-2147483647 - 1)" if mask == -0x80000000 else "%d" % mask))
    print("};")
    sys.exit(0)
print("options lang=5 level=1")
print("type type=&t4 size=4 dtype=5")
print('declare sym=$bits class=10 dtype=14 name="bits"')
for name in ("x", "z", "y"):
    print('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
count = len(MASKS) * len(FORMS) * 2 + len(FORMS)
print('declare sym=$res class=6 dtype=13 size=%d align=4 name="res"' % (4 * count))
print("entry sym=$bits linkage=31")
print("file w")
print("entry/sym sym=$bits")
i = 0
label = 1
for mask in MASKS + ("y",):
    for form in FORMS:
        for place in ("memory", "register") if mask != "y" else ("memory",):
            print("const/value v1=0 dtype=5 size=4")
            print("store/ref sym=$res type=&t4 offset=%d" % (4 * i))
            print("load/sym sym=$x")
            if place == "register":
                print("load/sym sym=$z")
                print("add/plain")
            if mask == "y":
                print("load/sym sym=$y")
            else:
                print("const/value v1=%d dtype=5 size=4" % mask)
            print("and/plain")
            if form in ("eq", "ne"):
                print("const/value v1=0 dtype=5 size=4")
                print("op%d/plain" % (18 if form == "eq" else 23))
            print("%s/jump v1=%d" % ("jf" if form == "jf" else "jt", label))
            print("const/value v1=1 dtype=5 size=4")
            print("store/ref sym=$res type=&t4 offset=%d" % (4 * i))
            print("label/labelref label=%d" % label)
            label += 1
            i += 1
print("ret/plain")
print("exit/plain")
