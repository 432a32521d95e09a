#!/usr/bin/python3
"""The six relations, signed (data type 5) and unsigned (6), each setting a
result to 1 when a branch on the relation is not taken."""
print("options lang=4 level=1")
print('declare sym=$rel class=10 dtype=14 name="rel"')
for name, dtype in (("sa", 5), ("sb", 5), ("ua", 6), ("ub", 6)):
    print('declare sym=$%s class=6 dtype=%d size=4 align=4 name="%s"' % (name, dtype, name))
for i in range(12):
    print('declare sym=$r%d class=6 dtype=5 size=4 align=4 name="r%d"' % (i, i))
print("entry sym=$rel linkage=31")
print("file w")
print("entry/sym sym=$rel")
label = 1
for k, (a, b) in enumerate((("sa", "sb"), ("ua", "ub"))):
    for j, op in enumerate(range(18, 24)):
        r = "r%d" % (6 * k + j)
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
