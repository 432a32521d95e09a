#!/usr/bin/python3
"""add, sub, and, or, xor, neg, complement, multiplication by a variable and
by every constant in -1000..1000 (results into the array res)."""
print("options lang=5 level=1")
print("type type=&t4 size=4 dtype=5")
print('declare sym=$arith class=10 dtype=14 name="arith"')
print('declare sym=$products class=10 dtype=14 name="products"')
for name in ("x", "y", "r_add", "r_sub", "r_and", "r_or", "r_xor", "r_neg", "r_not", "r_mul"):
    print('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
print('declare sym=$res class=6 dtype=13 size=8004 align=4 name="res"')
print("entry sym=$arith linkage=31")
print("entry sym=$products linkage=31")
print("file w")
print("entry/sym sym=$arith")
for op, r in (("add", "r_add"), ("sub", "r_sub"), ("and", "r_and"), ("or", "r_or"),
              ("xor", "r_xor"), ("mul", "r_mul")):
    print("load/sym sym=$x")
    print("load/sym sym=$y")
    print("%s/plain" % op)
    print("store/sym sym=$%s" % r)
for op, r in (("neg", "r_neg"), ("compl", "r_not")):
    print("load/sym sym=$x")
    print("%s/plain" % op)
    print("store/sym sym=$%s" % r)
print("ret/plain")
print("exit/plain")
print("entry/sym sym=$products")
for k in range(-1000, 1001):
    print("load/sym sym=$x")
    print("const/value v1=%d dtype=5 size=4" % k)
    print("mul/plain")
    print("store/ref sym=$res type=&t4 offset=%d" % (4 * (k + 1000)))
print("ret/plain")
print("exit/plain")
