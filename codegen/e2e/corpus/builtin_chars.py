#!/usr/bin/python3
"""Character comparison and concatenation built-ins at one back-end level:
"__clc" with variable and unequal lengths calls its routine, with equal
constant lengths it is a memory compare; "__xilconc" and "__xilaconc" call
their routines with the number of argument pairs after the first three
arguments as the fourth argument."""


def main(level):
    out = ["options lang=5 level=%d" % level, "type type=&t4 size=4 dtype=5",
           'declare sym=$chars class=10 dtype=14 name="chars"',
           'declare sym=$bclc class=11 dtype=14 attr=64 name="__clc"',
           'declare sym=$bcat class=11 dtype=14 attr=64 name="__xilconc"',
           'declare sym=$bacat class=11 dtype=14 attr=64 name="__xilaconc"']
    for name in ("sa", "sb"):
        out.append('declare sym=$%s class=6 dtype=13 size=16 align=4 name="%s"' % (name, name))
    for name in ("na", "nb", "v1", "v2", "r_var", "r_eq8", "r_8_7", "r_0"):
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
    out += ["entry sym=$chars linkage=31", "entry sym=$bclc linkage=31 type=&t4",
            "entry sym=$bcat linkage=31", "entry sym=$bacat linkage=31", "file w",
            "entry/sym sym=$chars"]

    def load(v):
        return "load/sym sym=$%s" % v

    def const(v):
        return "const/value v1=%d dtype=5 size=4" % v

    def addr(v):
        return "addr/sym sym=$%s" % v

    def call(callee, args, result=None):
        # Arguments first to last; pushed last first.
        for a in reversed(args):
            out.append(a)
        out.append("call/call callee=$%s args=%d" % (callee, len(args)))
        out.append("store/sym sym=$%s" % result if result else "eval/plain")

    call("bclc", [addr("sa"), load("na"), addr("sb"), load("nb")], "r_var")
    call("bclc", [addr("sa"), const(8), addr("sb"), const(8)], "r_eq8")
    call("bclc", [addr("sa"), const(8), addr("sb"), const(7)], "r_8_7")
    call("bclc", [addr("sa"), const(0), addr("sb"), const(0)], "r_0")
    call("bcat", [const(11), const(12), const(13)])
    call("bcat", [const(21), load("v1"), const(23), load("v2"), const(25)])
    call("bcat", [const(31), const(32), const(33), const(34), load("v1"), const(36), const(37)])
    call("bacat", [const(41), const(42), const(43), load("v2"), const(45)])
    out += ["ret/plain", "exit/plain"]
    print("\n".join(out))
