#!/usr/bin/python3
"""The floating minimum and maximum built-ins: of variables, of computed
values, nested, and with other values live around them, at a W-code level
and instruction set given on the command line:  fminmax.py LEVEL FP  (FP 1
compares with fucom and the status word, 4 with fucomi)."""
import sys

level = int(sys.argv[1]) if len(sys.argv) > 1 else 1
fp = int(sys.argv[2]) if len(sys.argv) > 2 else 1
out = ["options lang=5 level=%d fp=%d" % (level, fp), "type type=&d8 size=8 dtype=11",
       "type type=&f4 size=4 dtype=11", 'declare sym=$mm class=10 dtype=14 name="mm"']
NAMES = ["__minfl", "__maxfl", "__minfs", "__maxfs"]
for name in NAMES:
    out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (name[2:], name))
for v in ["a", "b", "c", "d", "x", "y"] + ["r%d" % k for k in range(6)]:
    out.append('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (v, v))
for v in ["fa", "fb", "rf0", "rf1"]:
    out.append('declare sym=$%s class=6 dtype=11 size=4 align=4 name="%s"' % (v, v))
out.append("entry sym=$mm linkage=31")
for name in NAMES:
    out.append("entry sym=$%s linkage=31 type=&%s" % (name[2:], "d8" if "fl" in name else "f4"))
out += ["file w", "entry/sym sym=$mm"]


def call(name, first, last):
    """name(first, last): the arguments are pushed last first."""
    return last + first + ["call/call callee=$%s args=2" % name[2:]]


def load(v):
    return ["load/sym sym=$%s" % v]


out += call("__minfl", load("a"), load("b")) + ["store/sym sym=$r0"]
out += call("__maxfl", load("a"), load("b")) + ["store/sym sym=$r1"]
out += call("__minfl", load("a") + load("b") + ["mul/plain"],
            load("c") + load("d") + ["add/plain"]) + ["store/sym sym=$r2"]
out += call("__maxfl", load("a") + load("c") + ["sub/plain"],
            load("b") + load("d") + ["div/plain"]) + ["store/sym sym=$r3"]
# x + min(a, b) * y
out += load("x") + call("__minfl", load("a"), load("b")) + load("y") + ["mul/plain", "add/plain",
                                                                        "store/sym sym=$r4"]
# max(min(a, b), c)
out += call("__maxfl", call("__minfl", load("a"), load("b")), load("c")) + ["store/sym sym=$r5"]
out += call("__minfs", load("fa"), load("fb")) + ["store/sym sym=$rf0"]
out += call("__maxfs", load("fa"), load("fb")) + ["store/sym sym=$rf1"]
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
