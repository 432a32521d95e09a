#!/usr/bin/python3
"""Sums and products of doubles at level 3 with scheduling on, in a language
whose chains of fadd and fmul are reassociated: a repeated operand is
doubled and distinct ones are combined while the first operand is still
being computed."""
print("options lang=2 level=3 bits=0")
print('declare sym=$fsums class=10 dtype=14 name="fsums"')
print("entry sym=$fsums linkage=31")
NAMES = ["a", "b", "x", "y", "z", "w", "r_rep", "r_mul", "r_mix", "r_sub"]
for name in NAMES:
    print('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (name, name))
print("file w")
print("entry/sym sym=$fsums")


def chain(first, op, operands, result):
    """first, then `op` with each operand in turn, stored in result."""
    print(first)
    for name in operands:
        print("load/sym sym=$%s\n%s/plain" % (name, op))
    print("store/sym sym=$%s" % result)


product = "load/sym sym=$a\nload/sym sym=$b\nmul/plain"
# a * b + x + x + x + x
chain(product, "add", ["x"] * 4, "r_rep")
# a * b * x * x * x
chain(product, "mul", ["x"] * 3, "r_mul")
# a * b + x + y + z + w
chain(product, "add", ["x", "y", "z", "w"], "r_mix")
# (a - b) + y + y + z
chain("load/sym sym=$a\nload/sym sym=$b\nsub/plain", "add", ["y", "y", "z"], "r_sub")
print("ret/plain")
print("exit/plain")
