#!/usr/bin/python3
"""64-bit minimum and maximum (signed and unsigned), the 64-bit division and
remainder routines, and the folding of constant "__min4"/"__max4" arguments,
at one back-end level."""

NAMES = {"__min8": "&t8", "__max8": "&t8", "__div8": "&t8", "__mod8": "&t8", "__min4": "&t4",
         "__max4": "&t4"}
WIDE = ["r_smin", "r_smax", "r_umin", "r_umax", "r_div", "r_mod"]
NARROW = ["f_swap", "f_smin", "f_umin", "f_max", "f_umax_swap"]


def main(level):
    out = ["options lang=5 level=%d" % level, "type type=&t4 size=4 dtype=5",
           "type type=&t8 size=8 dtype=5", 'declare sym=$arith8 class=10 dtype=14 name="arith8"']
    sym = {}
    for name in NAMES:
        sym[name] = "b" + name.strip("_")
        out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (sym[name], name))
    for name, dtype, size in (("sa", 5, 8), ("sb", 5, 8), ("ua", 6, 8), ("ub", 6, 8), ("sx", 5, 4),
                              ("ux", 6, 4)):
        out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
                   (name, dtype, size, size, name))
    for r in WIDE:
        out.append('declare sym=$%s class=6 dtype=5 size=8 align=8 name="%s"' % (r, r))
    for r in NARROW:
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (r, r))
    out.append("entry sym=$arith8 linkage=31")
    for name, t in NAMES.items():
        out.append("entry sym=$%s linkage=31 type=%s" % (sym[name], t))
    out += ["file w", "entry/sym sym=$arith8"]

    def call(name, args, result):
        # Arguments first to last; pushed last first.
        for a in reversed(args):
            out.append(a)
        out.append("call/call callee=$%s args=%d" % (sym[name], len(args)))
        out.append("store/sym sym=$%s" % result)

    def load(v):
        return "load/sym sym=$%s" % v

    def const(v, dtype=5):
        return "const/value v1=%d dtype=%d size=4" % (v, dtype)

    call("__min8", [load("sa"), load("sb")], "r_smin")
    call("__max8", [load("sa"), load("sb")], "r_smax")
    call("__min8", [load("ua"), load("ub")], "r_umin")
    call("__max8", [load("ua"), load("ub")], "r_umax")
    call("__div8", [load("sa"), load("sb")], "r_div")
    call("__mod8", [load("sa"), load("sb")], "r_mod")
    call("__min4", [const(5), load("sx")], "f_swap")
    call("__min4", [const(-1), const(5)], "f_smin")
    call("__min4", [const(-1, 6), const(5, 6)], "f_umin")
    call("__max4", [const(4), const(4)], "f_max")
    call("__max4", [const(7, 6), load("ux")], "f_umax_swap")
    out += ["ret/plain", "exit/plain"]
    print("\n".join(out))
