#!/usr/bin/python3
"""Floating point, one operation per statement: + - * / of doubles and
floats, negation, absolute value, the six relations as values and as
branches taken and not taken, conversions between int, unsigned, float and
double, and an integer call inside a floating expression."""
print("options lang=5 level=1")
print("type type=&t4 size=4 dtype=5")
print('declare sym=$ops class=10 dtype=14 name="ops"')
print('declare sym=$cint class=11 dtype=14 name="cint"')
print("entry sym=$cint linkage=31 type=&t4")
print("type type=&d8 size=8 dtype=11")
print('declare sym=$cdbl class=11 dtype=14 name="cdbl"')
print("entry sym=$cdbl linkage=31 type=&d8")
print('declare sym=$fret class=10 dtype=14 name="fret"')
print("entry sym=$fret linkage=31 type=&d8")
DOUBLES = ["a", "b", "r_add", "r_sub", "r_mul", "r_div", "r_neg", "r_abs", "d_i", "d_u", "d_f",
           "r_call", "r_fcall"]
FLOATS = ["fa", "fb", "f_add", "f_sub", "f_mul", "f_div", "f_neg", "f_i", "f_d"]
INTS = [("i", 5), ("u", 6), ("i_d", 5), ("u_d", 6), ("i_f", 5), ("s_d", 5)]
for name in DOUBLES:
    print('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (name, name))
for name in FLOATS:
    print('declare sym=$%s class=6 dtype=11 size=4 align=4 name="%s"' % (name, name))
for name, dtype in INTS:
    print('declare sym=$%s class=6 dtype=%d size=4 align=4 name="%s"' % (name, dtype, name))
print('declare sym=$s16 class=6 dtype=5 size=2 align=2 name="s16"')
print('declare sym=$rel class=6 dtype=13 size=%d align=4 name="rel"' % (4 * 36))
print("entry sym=$ops linkage=31")
print("file w")
print("entry/sym sym=$ops")
for x, y, pre in (("a", "b", "r"), ("fa", "fb", "f")):
    for op in ("add", "sub", "mul", "div"):
        print("load/sym sym=$%s\nload/sym sym=$%s\n%s/plain\nstore/sym sym=$%s_%s" %
              (x, y, op, pre, op))
print("load/sym sym=$a\nneg/plain\nstore/sym sym=$r_neg")
print("load/sym sym=$fa\nneg/plain\nstore/sym sym=$f_neg")
print("load/sym sym=$a\nabs/plain\nstore/sym sym=$r_abs")
print("load/sym sym=$i\ncvt/convert word=8 byte=11\nstore/sym sym=$d_i")
print("load/sym sym=$u\ncvt/convert word=8 byte=11\nstore/sym sym=$d_u")
print("load/sym sym=$fa\ncvt/convert word=8 byte=11\nstore/sym sym=$d_f")
print("load/sym sym=$i\ncvt/convert word=4 byte=11\nstore/sym sym=$f_i")
print("load/sym sym=$a\ncvt/convert word=4 byte=11\nstore/sym sym=$f_d")
print("load/sym sym=$a\ncvt/convert word=4 byte=5\nstore/sym sym=$i_d")
print("load/sym sym=$a\ncvt/convert word=4 byte=6\nstore/sym sym=$u_d")
print("load/sym sym=$fa\ncvt/convert word=4 byte=5\nstore/sym sym=$i_f")
print("load/sym sym=$a\ncvt/convert word=2 byte=5\nstore/sym sym=$s16")
# (a * b + a) + cint(i): the sum waits in memory during the call.
print("load/sym sym=$a\nload/sym sym=$b\nmul/plain\nload/sym sym=$a\nadd/plain\nload/sym sym=$i\n"
      "call/call callee=$cint args=1\ncvt/convert word=8 byte=11\nadd/plain\n"
      "store/sym sym=$r_call")
# a * cdbl(b, fa) + a: a double and a float argument, the result in st(0).
print("load/sym sym=$a\nload/sym sym=$fa\nload/sym sym=$b\ncall/call callee=$cdbl args=2\n"
      "mul/plain\nload/sym sym=$a\nadd/plain\nstore/sym sym=$r_fcall")
label = 1
slot = 0
for x, y in (("a", "b"), ("fa", "fb")):
    for op in range(18, 24):
        # as a value
        print("load/sym sym=$%s\nload/sym sym=$%s\nop%d/plain" % (x, y, op))
        print("store/ref sym=$rel type=&t4 offset=%d" % (4 * slot))
        slot += 1
        # a branch taken when the relation does not hold
        print("const/value v1=0 dtype=5 size=4\nstore/ref sym=$rel type=&t4 offset=%d" %
              (4 * slot))
        print("load/sym sym=$%s\nload/sym sym=$%s\nop%d/plain\njf/jump v1=%d" % (x, y, op, label))
        print("const/value v1=1 dtype=5 size=4\nstore/ref sym=$rel type=&t4 offset=%d" %
              (4 * slot))
        print("label/labelref label=%d" % label)
        slot += 1
        label += 1
        # a branch taken when it holds
        print("const/value v1=1 dtype=5 size=4\nstore/ref sym=$rel type=&t4 offset=%d" %
              (4 * slot))
        print("load/sym sym=$%s\nload/sym sym=$%s\nop%d/plain\njt/jump v1=%d" % (x, y, op, label))
        print("const/value v1=0 dtype=5 size=4\nstore/ref sym=$rel type=&t4 offset=%d" %
              (4 * slot))
        print("label/labelref label=%d" % label)
        slot += 1
        label += 1
print("ret/plain")
print("exit/plain")
# fret() = a * b + fa, handed back in st(0).
print("entry/sym sym=$fret")
print("load/sym sym=$a\nload/sym sym=$b\nmul/plain\nload/sym sym=$fa\n"
      "cvt/convert word=8 byte=11\nadd/plain\ncallval/value dtype=11 size=8\nret/plain\n"
      "exit/plain")
