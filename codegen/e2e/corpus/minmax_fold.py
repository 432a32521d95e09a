#!/usr/bin/python3
"""Minimum and maximum built-ins over constants, which their simplifiers fold
(two floating pool constants to the one kept, a constant first argument
moved to operand 1), and "__xilconc" of one piece as long as its target,
which becomes a memory copy; the same values at every level.
minmax_fold.py LEVEL"""
import struct
import sys

level = int(sys.argv[1]) if len(sys.argv) > 1 else 1
NAMES = {"__minfl": "&d8", "__maxfl": "&d8", "__minfs": "&f4", "__maxfs": "&f4",
         "__min4": "&t4", "__max4": "&t4", "__xilconc": None}
DOUBLES = [1.5, 2.5, -0.0, 0.0, 1e300, -3.25]
FLOATS = [-1.0, -2.0, -0.0, 0.0]
out = ["options lang=5 level=%d" % level, "type type=&d8 size=8 dtype=11",
       "type type=&f4 size=4 dtype=11", "type type=&t4 size=4 dtype=5",
       "type type=&u4 size=4 dtype=6", 'declare sym=$mm class=10 dtype=14 name="mm"']
sym = {name: "b" + name.strip("_") for name in NAMES}
for name in NAMES:
    out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (sym[name], name))
for v in ["x", "rd0", "rd1", "rd2", "rd3", "rd4", "rd5", "rd6"]:
    out.append('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (v, v))
for v in ["fx", "rf0", "rf1", "rf2"]:
    out.append('declare sym=$%s class=6 dtype=11 size=4 align=4 name="%s"' % (v, v))
for v in ["k", "ri0", "ri1", "ri2", "ri3", "ri4", "ru0", "ru1", "n"]:
    dtype = 6 if v.startswith("ru") else 5
    out.append('declare sym=$%s class=6 dtype=%d size=4 align=4 name="%s"' % (v, dtype, v))
for v in ["t1", "t2", "t3", "s"]:
    out.append('declare sym=$%s class=6 dtype=13 size=16 align=4 name="%s"' % (v, v))
out.append("entry sym=$mm linkage=31")
for name, t in NAMES.items():
    out.append("entry sym=$%s linkage=31%s" % (sym[name], " type=" + t if t else ""))
number = 0
pool = {}
for d in DOUBLES:
    number += 1
    pool[("d", d)] = number
    out.append('constant sym=%d length=8 count=1 dtype=11 flag=1 tail=x"%s"' %
               (number, struct.pack("<d", d).hex()))
for f in FLOATS:
    number += 1
    pool[("f", f)] = number
    out.append('constant sym=%d length=4 count=1 dtype=11 flag=1 tail=x"%s"' %
               (number, struct.pack("<f", f).hex()))
out += ["file w", "entry/sym sym=$mm"]


def call(name, *args):
    out = []
    for a in reversed(args):  # pushed last first
        out += a
    return out + ["call/call callee=$%s args=%d" % (sym[name], len(args))]


def d(v):
    return ["const/sym sym=%d" % pool[("d", v)]]


def f(v):
    return ["const/sym sym=%d" % pool[("f", v)]]


def i(v, dtype=5):
    return ["const/value v1=%d dtype=%d size=4" % (v, dtype)]


def load(v):
    return ["load/sym sym=$%s" % v]


def addr(v):
    return ["addr/sym sym=$%s" % v]


def store(v):
    return ["store/sym sym=$%s" % v]


body = []
body += call("__minfl", d(1.5), d(2.5)) + store("rd0")
body += call("__maxfl", d(1.5), d(2.5)) + store("rd1")
body += call("__maxfl", d(-0.0), d(0.0)) + store("rd2")  # equal: the first
body += call("__minfl", d(1e300), d(-3.25)) + store("rd3")
body += call("__minfl", d(2.5), load("x")) + store("rd4")  # the constant moves
body += call("__maxfl", d(2.5), load("x")) + store("rd5")
body += call("__maxfl", call("__minfl", d(1.5), d(2.5)), load("x")) + store("rd6")
body += call("__minfs", f(-1.0), f(-2.0)) + store("rf0")
body += call("__maxfs", f(-0.0), f(0.0)) + store("rf1")
body += call("__maxfs", f(-1.0), load("fx")) + store("rf2")
body += call("__min4", i(3), i(-5)) + store("ri0")
body += call("__max4", i(3), i(-5)) + store("ri1")
body += call("__min4", i(7), load("k")) + store("ri2")
body += call("__max4", i(7), load("k")) + store("ri3")
body += call("__min4", i(4), i(4)) + store("ri4")
body += call("__min4", i(-1, 6), i(1, 6)) + store("ru0")
body += call("__max4", i(-1, 6), i(1, 6)) + store("ru1")
# One piece as long as its target: a copy of 8 bytes.
body += call("__xilconc", addr("t1"), i(8), i(0), addr("s"), i(8)) + ["eval/plain"]
# Other lengths, or a length not known: the routine.
body += call("__xilconc", addr("t2"), i(8), i(0), addr("s"), i(5)) + ["eval/plain"]
body += call("__xilconc", addr("t3"), load("n"), i(0), addr("s"), i(8)) + ["eval/plain"]
out += body + ["ret/plain", "exit/plain"]
print("\n".join(out))
