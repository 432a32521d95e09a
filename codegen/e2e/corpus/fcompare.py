#!/usr/bin/python3
"""Floating relations as values and as branches taken when they hold and
when they do not, for doubles and floats, with rounding to the nearest
integer and powers, at a W-code level and instruction set given on the
command line:  fcompare.py LEVEL FP  (FP is the header's instruction-set
value: 1 to 3 compare with fucom and the status word, 4 and 5 with fucomi)."""
import sys

level = int(sys.argv[1]) if len(sys.argv) > 1 else 1
fp = int(sys.argv[2]) if len(sys.argv) > 2 else 1
print("options lang=5 level=%d fp=%d" % (level, fp))
print("type type=&t4 size=4 dtype=5")
print('declare sym=$fc class=10 dtype=14 name="fc"')
print('declare sym=$pow class=11 dtype=14 name="pow"')
for name in ("a", "b", "p_ab", "p_an"):
    print('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (name, name))
for name in ("fa", "fb", "p_ff"):
    print('declare sym=$%s class=6 dtype=11 size=4 align=4 name="%s"' % (name, name))
for name in ("n", "r_a", "r_fa", "r_sum"):
    print('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
print('declare sym=$rel class=6 dtype=13 size=%d align=4 name="rel"' % (4 * 36))
print("entry sym=$fc linkage=31")
print("file w")
print("entry/sym sym=$fc")
label = 1
slot = 0
for x, y in (("a", "b"), ("fa", "fb")):
    for op in range(18, 24):
        # as a value
        print("load/sym sym=$%s\nload/sym sym=$%s\nop%d/plain" % (x, y, op))
        print("store/ref sym=$rel type=&t4 offset=%d" % (4 * slot))
        slot += 1
        # a branch taken when the relation does not hold, then one when it holds
        for jump, before, after in (("jf", 0, 1), ("jt", 1, 0)):
            print("const/value v1=%d dtype=5 size=4\nstore/ref sym=$rel type=&t4 offset=%d" %
                  (before, 4 * slot))
            print("load/sym sym=$%s\nload/sym sym=$%s\nop%d/plain\n%s/jump v1=%d" %
                  (x, y, op, jump, label))
            print("const/value v1=%d dtype=5 size=4\nstore/ref sym=$rel type=&t4 offset=%d" %
                  (after, 4 * slot))
            print("label/labelref label=%d" % label)
            slot += 1
            label += 1
# Rounding to the nearest integer, of a load and of a computed value.
print("load/sym sym=$a\nop53/convert word=4 byte=5\nstore/sym sym=$r_a")
print("load/sym sym=$fa\nop53/convert word=4 byte=5\nstore/sym sym=$r_fa")
print("load/sym sym=$a\nload/sym sym=$b\nadd/plain\nop53/convert word=4 byte=5\n"
      "store/sym sym=$r_sum")
# Powers: double ** double, double ** int, float ** float.
print("load/sym sym=$a\nload/sym sym=$b\npow/plain\nstore/sym sym=$p_ab")
print("load/sym sym=$a\nload/sym sym=$n\npow/plain\nstore/sym sym=$p_an")
print("load/sym sym=$fa\nload/sym sym=$fb\npow/plain\nstore/sym sym=$p_ff")
print("ret/plain")
print("exit/plain")
