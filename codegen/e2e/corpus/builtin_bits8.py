#!/usr/bin/python3
"""64-bit bit built-ins at one back-end level: byte reversal, leading and
trailing zero counts (run-time routines) and rotations by the constants
0..70 and by a variable, with constant arguments folded."""

NAMES = {"__reverse8": "&u8", "_I8REV": "&t8", "_U8REV": "&u8", "__cntlz8": "&t4",
         "__cnttz8": "&t4", "__llrotl": "&u8", "__llrotr": "&u8"}
COUNTS = range(71)


def main(level):
    out = ["options lang=5 level=%d" % level, "type type=&t4 size=4 dtype=5",
           "type type=&t8 size=8 dtype=5", "type type=&u8 size=8 dtype=6",
           'declare sym=$bits8 class=10 dtype=14 name="bits8"']
    sym = {}
    for name in NAMES:
        sym[name] = "b" + name.strip("_")
        out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (sym[name], name))
    out.append('declare sym=$x class=6 dtype=6 size=8 align=8 name="x"')
    out.append('declare sym=$k class=6 dtype=5 size=4 align=4 name="k"')
    for r in ("r_rev", "r_irev", "r_urev", "r_rotl_k", "r_rotr_k", "c_rev", "c_rotl", "c_rotr"):
        out.append('declare sym=$%s class=6 dtype=6 size=8 align=8 name="%s"' % (r, r))
    for r in ("r_clz", "r_ctz", "c_clz1", "c_clz0", "c_ctz40"):
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (r, r))
    for a in ("rl", "rr"):
        out.append('declare sym=$%s class=6 dtype=13 size=%d align=8 name="%s"' %
                   (a, 8 * len(COUNTS), a))
    out.append("entry sym=$bits8 linkage=31")
    for name, t in NAMES.items():
        out.append("entry sym=$%s linkage=31 type=%s" % (sym[name], t))
    out += ["file w", "entry/sym sym=$bits8"]

    def call(name, args, result):
        # Arguments first to last; pushed last first.
        for a in reversed(args):
            out.append(a)
        out.append("call/call callee=$%s args=%d" % (sym[name], len(args)))
        out.append(result)

    def load(v):
        return "load/sym sym=$%s" % v

    def const(v, dtype=5):
        return "const/value v1=%d dtype=%d size=4" % (v, dtype)

    def const8(v):
        lo, hi = v & 0xFFFFFFFF, v >> 32
        return "const/value v1=%d v2=%d dtype=6 size=8" % (lo - (lo >> 31 << 32),
                                                           hi - (hi >> 31 << 32))

    def store(s):
        return "store/sym sym=$%s" % s

    call("__reverse8", [load("x")], store("r_rev"))
    call("_I8REV", [load("x")], store("r_irev"))
    call("_U8REV", [load("x")], store("r_urev"))
    call("__cntlz8", [load("x")], store("r_clz"))
    call("__cnttz8", [load("x")], store("r_ctz"))
    call("__llrotl", [load("x"), load("k")], store("r_rotl_k"))
    call("__llrotr", [load("x"), load("k")], store("r_rotr_k"))
    call("__reverse8", [const8(0x0102030405060708)], store("c_rev"))
    call("__llrotl", [const8(0x8000000000000001), const(4)], store("c_rotl"))
    call("__llrotr", [const8(0x8000000000000001), const(68)], store("c_rotr"))
    call("__cntlz8", [const8(1)], store("c_clz1"))
    call("__cntlz8", [const8(0)], store("c_clz0"))
    call("__cnttz8", [const8(1 << 40)], store("c_ctz40"))
    for n in COUNTS:
        at = 8 * n
        call("__llrotl", [load("x"), const(n)], "store/ref sym=$rl type=&u8 offset=%d" % at)
        call("__llrotr", [load("x"), const(n)], "store/ref sym=$rr type=&u8 offset=%d" % at)
    out += ["ret/plain", "exit/plain"]
    print("\n".join(out))
