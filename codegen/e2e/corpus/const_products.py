#!/usr/bin/python3
"""Products of a variable and every constant in -1000..1000 and a table of
large constants, translated at -I 1 for processor model 4, where most become
lea, shift, add and sub sequences (results into the array res).
const_products.py [PROC]: another processor value than 5."""
import sys

LARGE = [0x7FFFFFFF, -0x7FFFFFFF - 1, 0x40000000, 0x10001, -0x10001, 0x12345679, 1000003,
         -1000003, 65535, 65537, 0x55555555, -0x55555555, 3 << 20, 5 << 24, 9 << 27, 1 << 30]
KS = list(range(-1000, 1001)) + LARGE
print("options lang=5 level=2 proc=%s" % (sys.argv[1] if len(sys.argv) > 1 else "5"))
print("type type=&t4 size=4 dtype=5")
print('declare sym=$products class=10 dtype=14 name="products"')
print('declare sym=$x class=6 dtype=5 size=4 align=4 name="x"')
print('declare sym=$res class=6 dtype=13 size=%d align=4 name="res"' % (4 * len(KS)))
print("entry sym=$products linkage=31")
print("file w")
print("entry/sym sym=$products")
for i, k in enumerate(KS):
    print("load/sym sym=$x")
    print("const/value v1=%d dtype=5 size=4" % k)
    print("mul/plain")
    print("store/ref sym=$res type=&t4 offset=%d" % (4 * i))
print("ret/plain")
print("exit/plain")
