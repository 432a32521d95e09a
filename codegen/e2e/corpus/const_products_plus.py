#!/usr/bin/python3
"""Products of a variable and a constant with a constant added right after,
each from its own copy of the variable (no product is shared), translated at -I 1 for processor model 4: the addition goes into the last
add or lea of the product's sequence (results into the array res).
const_products_plus.py --twin: the C table of (k, c) pairs."""
import sys

KS = [2, 3, 5, 9, 10, 45, 7, 86, 278, 173, 1000003, -8, 8, -10, 4, 6, 12]
CS = [1, -1, 100, -0x80000000, 0x7FFFFFFF]
PAIRS = [(k, c) for k in KS for c in CS]
if "--twin" in sys.argv:
    print("static const int pairs[][2] = {")
    for k, c in PAIRS:
        print("  {%d, (int)%du}," % (k, c & 0xFFFFFFFF))
    print("};")
    sys.exit(0)
print("options lang=5 level=2 proc=5")
print("type type=&t4 size=4 dtype=5")
print('declare sym=$products class=10 dtype=14 name="products"')
print('declare sym=$xs class=6 dtype=13 size=%d align=4 name="xs"' % (4 * len(PAIRS)))
print('declare sym=$res class=6 dtype=13 size=%d align=4 name="res"' % (4 * len(PAIRS)))
print("entry sym=$products linkage=31")
print("file w")
print("entry/sym sym=$products")
for i, (k, c) in enumerate(PAIRS):
    print("load/ref sym=$xs type=&t4 offset=%d" % (4 * i))
    print("const/value v1=%d dtype=5 size=4" % k)
    print("mul/plain")
    print("const/value v1=%d dtype=5 size=4" % c)
    print("add/plain")
    print("store/ref sym=$res type=&t4 offset=%d" % (4 * i))
print("ret/plain")
print("exit/plain")
