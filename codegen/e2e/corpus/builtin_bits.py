#!/usr/bin/python3
"""Bit built-ins at -I 1: leading and trailing zero counts, rotations of 8,
16 and 32 bits by constants 0..70 and by a variable, byte reversal,
division and remainder with a non-negative remainder, minimum and maximum,
signed and unsigned."""
NAMES = {"__cntlz4": 6, "__cnttz4": 6, "__lrotl": 6, "__lrotr": 6, "__crotl": 6, "__srotr": 6,
         "__reverse4": 6, "_I2REV": 5, "_U2REV": 6, "__div4": 5, "__mod4": 5, "__min4": 5,
         "__max4": 5}
out = ["options lang=5 level=2", "type type=&t4 size=4 dtype=5", "type type=&u4 size=4 dtype=6",
       "type type=&u1 size=1 dtype=6", "type type=&u2 size=2 dtype=6",
       "type type=&s2 size=2 dtype=5"]
out.append('declare sym=$bits class=10 dtype=14 name="bits"')
sym = {}
for name in NAMES:
    s = "b" + name.strip("_")
    sym[name] = s
    out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (s, name))
for name, dtype, size in (("x", 6, 4), ("y", 6, 4), ("sx", 5, 4), ("sy", 5, 4), ("k", 5, 4),
                          ("h", 6, 2), ("c8", 6, 1)):
    out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
               (name, dtype, size, size, name))
RESULTS = ["r_clz", "r_ctz", "r_rev4", "r_i2", "r_u2", "r_div", "r_mod", "r_smin", "r_smax",
           "r_umin", "r_umax", "r_rotl_k", "r_rotr_k", "r_crotl_k", "r_srotr_k"]
for r in RESULTS:
    out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (r, r))
for a in ("rl", "rr", "rc", "rs"):
    out.append('declare sym=$%s class=6 dtype=13 size=%d align=4 name="%s"' % (a, 4 * 71, a))
out.append("entry sym=$bits linkage=31")
TYPES = {"__crotl": "&u1", "__srotr": "&u2", "_I2REV": "&s2", "_U2REV": "&u2"}
for name in NAMES:
    out.append("entry sym=$%s linkage=31 type=%s" % (sym[name], TYPES.get(name, "&t4")))
out.append("file w")
out.append("entry/sym sym=$bits")


def call(name, args, result, convert=None):
    # args first argument first; pushed last first.
    for a in reversed(args):
        out.append(a)
    out.append("call/call callee=$%s args=%d" % (sym[name], len(args)))
    if convert:
        out.append("cvt/convert word=4 byte=%d" % convert)
    out.append(result)


def load(v):
    return "load/sym sym=$%s" % v


def const(v, dtype=5, size=4):
    return "const/value v1=%d dtype=%d size=%d" % (v, dtype, size)


call("__cntlz4", [load("x")], "store/sym sym=$r_clz")
call("__cnttz4", [load("x")], "store/sym sym=$r_ctz")
call("__reverse4", [load("x")], "store/sym sym=$r_rev4")
call("_I2REV", [load("h")], "store/sym sym=$r_i2", 5)
call("_U2REV", [load("h")], "store/sym sym=$r_u2", 6)
call("__div4", [load("sx"), load("sy")], "store/sym sym=$r_div")
call("__mod4", [load("sx"), load("sy")], "store/sym sym=$r_mod")
call("__min4", [load("sx"), load("sy")], "store/sym sym=$r_smin")
call("__max4", [load("sx"), load("sy")], "store/sym sym=$r_smax")
call("__min4", [load("x"), load("y")], "store/sym sym=$r_umin")
call("__max4", [load("x"), load("y")], "store/sym sym=$r_umax")
call("__lrotl", [load("x"), load("k")], "store/sym sym=$r_rotl_k")
call("__lrotr", [load("x"), load("k")], "store/sym sym=$r_rotr_k")
call("__crotl", [load("c8"), load("k")], "store/sym sym=$r_crotl_k", 6)
call("__srotr", [load("h"), load("k")], "store/sym sym=$r_srotr_k", 6)
for n in range(71):
    at = 4 * n
    call("__lrotl", [load("x"), const(n)], "store/ref sym=$rl type=&t4 offset=%d" % at)
    call("__lrotr", [load("x"), const(n)], "store/ref sym=$rr type=&t4 offset=%d" % at)
    call("__crotl", [load("c8"), const(n)], "store/ref sym=$rc type=&t4 offset=%d" % at, 6)
    call("__srotr", [load("h"), const(n)], "store/ref sym=$rs type=&t4 offset=%d" % at, 6)
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
