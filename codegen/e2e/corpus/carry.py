#!/usr/bin/python3
"""Unsigned relations added to and subtracted from a value through the carry
flag: n + (a REL b), (a REL b) + n, n - (a REL b) and (a REL b) - n for GE,
GT, LE and LT, the compared operands in memory, a register or a constant.
Results go to the array res in procedure order."""
RELS = (19, 20, 21, 22)  # GE GT LE LT
FORMS = ("n+r", "r+n", "n-r", "r-n")
OPERANDS = (("a", "b"), ("a", "5"), ("5", "a"), ("a+1", "b"))

print("options lang=5 level=1")
print("type type=&u4 size=4 dtype=6")
print('declare sym=$carry class=10 dtype=14 name="carry"')
for name in ("a", "b", "n"):
    print('declare sym=$%s class=6 dtype=6 size=4 align=4 name="%s"' % (name, name))
count = len(RELS) * len(FORMS) * len(OPERANDS)
print('declare sym=$res class=6 dtype=13 size=%d align=4 name="res"' % (4 * count))
print("entry sym=$carry linkage=31")
print("file w")
print("entry/sym sym=$carry")


def operand(text):
    if text == "5":
        print("const/value v1=5 dtype=6 size=4")
    elif text == "a+1":
        print("load/sym sym=$a")
        print("const/value v1=1 dtype=6 size=4")
        print("add/plain")
    else:
        print("load/sym sym=$%s" % text)


i = 0
for rel in RELS:
    for form in FORMS:
        for left, right in OPERANDS:
            def relation():
                operand(left)
                operand(right)
                print("op%d/plain" % rel)
            if form.startswith("n"):
                print("load/sym sym=$n")
                relation()
            else:
                relation()
                print("load/sym sym=$n")
            print("%s/typed dtype=6" % ("add" if "+" in form else "sub"))
            print("store/ref sym=$res type=&u4 offset=%d" % (4 * i))
            i += 1
print("ret/plain")
print("exit/plain")
