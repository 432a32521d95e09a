#!/usr/bin/python3
"""Byte reversal of 2, 4 and 8 bytes on an instruction set without bswap
(FP 1: the 386 set, the low bytes exchanged around a rotation of the
halves) and with it (FP 3), of variables and of computed values with other
values live around them.  byte_reverse.py LEVEL FP"""
import sys

level = int(sys.argv[1]) if len(sys.argv) > 1 else 1
fp = int(sys.argv[2]) if len(sys.argv) > 2 else 1
NAMES = {"__reverse4": "&u4", "_I4REV": "&t4", "_I2REV": "&s2", "_U2REV": "&u2",
         "__reverse8": "&u8"}
out = ["options lang=5 level=%d fp=%d" % (level, fp), "type type=&t4 size=4 dtype=5",
       "type type=&u4 size=4 dtype=6", "type type=&s2 size=2 dtype=5",
       "type type=&u2 size=2 dtype=6", "type type=&u8 size=8 dtype=6",
       'declare sym=$rev class=10 dtype=14 name="rev"']
sym = {name: "b" + name.strip("_") for name in NAMES}
for name in NAMES:
    out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (sym[name], name))
for v, dtype, size in (("x", 6, 4), ("y", 6, 4), ("h", 6, 2), ("w", 6, 8)):
    out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
               (v, dtype, size, size, v))
RESULTS = ["r_rev4", "r_irev4", "r_i2", "r_u2", "r_sum", "r_live"]
for r in RESULTS:
    out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (r, r))
out.append('declare sym=$r_rev8 class=6 dtype=6 size=8 align=8 name="r_rev8"')
out.append("entry sym=$rev linkage=31")
for name, t in NAMES.items():
    out.append("entry sym=$%s linkage=31 type=%s" % (sym[name], t))
out += ["file w", "entry/sym sym=$rev"]


def call(name, arg):
    return arg + ["call/call callee=$%s args=1" % sym[name]]


def load(v):
    return ["load/sym sym=$%s" % v]


def store(r):
    return ["store/sym sym=$%s" % r]


out += call("__reverse4", load("x")) + store("r_rev4")
out += call("_I4REV", load("y")) + store("r_irev4")
out += call("_I2REV", load("h")) + store("r_i2")
out += call("_U2REV", load("h")) + store("r_u2")
out += call("__reverse8", load("w")) + store("r_rev8")
# reverse4(x + y) ^ y
out += call("__reverse4", load("x") + load("y") + ["add/plain"]) + load("y") + ["xor/plain"]
out += store("r_sum")
# x * 3 + reverse4(y) + (x - y), with x and y live across the reversal
out += load("x") + ["const/value v1=3 dtype=6 size=4", "mul/plain"]
out += call("__reverse4", load("y")) + ["add/plain"] + load("x") + load("y")
out += ["sub/plain", "add/plain"] + store("r_live")
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
