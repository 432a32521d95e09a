#!/usr/bin/python3
"""Signed division and remainder of values whose upper bits the code before
them decides: zero-extended bytes and words, masks, or-ed ones and logical
shifts, and the sign-extended byte, movsx-ed or masked values that decide
nothing. Results into r in order; level 3 so value tracking runs."""

# (operand, W-code lines that leave the dividend on the stack)
SHAPES = [
    ("div", ["load/sym sym=$ub", "cvt/convert word=4 byte=5"]),
    ("rem", ["load/sym sym=$uw", "cvt/convert word=4 byte=5"]),
    ("div", ["load/sym sym=$x", "const/value v1=65535 dtype=5 size=4", "and/plain"]),
    ("div", ["load/sym sym=$x", "const/value v1=-65536 dtype=5 size=4", "or/plain"]),
    ("rem", ["load/sym sym=$x", "const/value v1=16 dtype=5 size=4", "lshr/plain"]),
    ("div", ["load/sym sym=$sb", "cvt/convert word=4 byte=5"]),
    ("div", ["load/sym sym=$x", "const/value v1=2147483647 dtype=5 size=4", "and/plain"]),
    ("rem", ["load/sym sym=$x", "const/value v1=15 dtype=5 size=4", "lshr/plain"]),
    ("div", ["load/sym sym=$x", "const/value v1=1073741824 dtype=5 size=4", "or/plain"]),
]

out = ["options lang=5 level=3",
       "type type=&s4 size=4 dtype=5",
       'declare sym=$shapes class=10 dtype=14 name="shapes"',
       'declare sym=$ub class=6 dtype=6 size=1 align=1 name="ub"',
       'declare sym=$sb class=6 dtype=5 size=1 align=1 name="sb"',
       'declare sym=$uw class=6 dtype=6 size=2 align=2 name="uw"',
       'declare sym=$x class=6 dtype=5 size=4 align=4 name="x"',
       'declare sym=$y class=6 dtype=5 size=4 align=4 name="y"',
       'declare sym=$r class=6 dtype=13 size=%d align=4 name="r"' % (4 * len(SHAPES)),
       "entry sym=$shapes linkage=31", "file w", "entry/sym sym=$shapes"]
for i, (op, lines) in enumerate(SHAPES):
    out += lines + ["load/sym sym=$y", "%s/plain" % op,
                    "store/ref sym=$r type=&s4 offset=%d" % (4 * i)]
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
