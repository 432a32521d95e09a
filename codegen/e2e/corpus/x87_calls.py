#!/usr/bin/python3
"""Floating values kept on the x87 stack across calls. At level 3 xc_keep's
loop reuses values computed before calls of SaveAll linkage (xc_bsave,
compiled here, and xc_csave, written in C) and of SelFlat linkage (xc_bsel
and xc_csel) after them, kept in x87 registers below the calls; xc_none's
loop makes the same calls of xc_cnone, whose linkage keeps no x87 register,
and computes the values again. Each loop reads its procedure's own copies of
a, b and c, which at level 3 xc_keep's loop keeps on the x87 stack from start
to end; xc_none's cannot, its callee keeping no x87 register. The callees
compiled here fill the x87 stack themselves; so do the C ones
(../x87_calls.c).
Arguments: the unit's W-code level (default 1)."""
import sys

LEVEL = int(sys.argv[1]) if len(sys.argv) > 1 else 1
ROUNDS = 20
DEEP = ["v%d" % k for k in range(10)]
LOCALS = ["a", "b", "c"]
DOUBLES = DEEP + ["a", "b", "c", "xs", "xs2", "kA", "kB", "kC", "kA2", "kB2", "kC2", "nA", "nB",
                  "nC"]


def load(v):
    return ["load/sym sym=$%s" % v]


def i_double():
    return load("i") + ["cvt/convert word=8 byte=11"]


def deep():
    """v0 - (v1 - (... - v9)): ten values loaded before the first operation."""
    return [x for v in DEEP for x in load(v)] + ["sub/plain"] * (len(DEEP) - 1)


def square_plus():
    """i * i + i in doubles."""
    return i_double() + i_double() + ["mul/plain"] + i_double() + ["add/plain"]


def kept_below(result, callee):
    """result += (i * c + a) * b + callee(i): the call goes first, the value
    of i in floating point (level 3) waits on the stack while it runs."""
    return (load(result) + i_double() + load("c") + ["mul/plain"] + load("a") + ["add/plain"] +
            load("b") + ["mul/plain"] + load("i") + ["call/call callee=$%s args=1" % callee,
                                                     "cvt/convert word=8 byte=11", "add/plain",
                                                     "add/plain", "store/sym sym=$%s" % result])


def reused_after(first, then, call):
    """first = i * i + i; the call; then += i * i + i."""
    return (square_plus() + ["store/sym sym=$%s" % first] + call + ["eval/plain"] + load(then) +
            square_plus() + ["add/plain", "store/sym sym=$%s" % then])


def own(t, proc):
    """A reference to i, a, b or c names the procedure's own variable."""
    head, sep, name = t.rpartition(" sym=$")
    return head + sep + proc + "_" + name if sep and name in ["i"] + LOCALS else t


def loop(proc, label, body):
    """The procedure's own copies of a, b and c, which its loop only reads."""
    out = ["entry/sym sym=$%s" % proc]
    for v in LOCALS:
        out += load(v) + ["store/sym sym=$%s_%s" % (proc, v)]
    out += ["const/value v1=0 dtype=5 size=4",
            "store/sym sym=$%s_i" % proc, "label/labelref label=%d" % label]
    out += [own(t, proc) for t in body]
    out += ["load/sym sym=$%s_i" % proc, "const/value v1=1 dtype=5 size=4", "add/plain",
            "store/sym sym=$%s_i" % proc, "load/sym sym=$%s_i" % proc,
            "const/value v1=%d dtype=5 size=4" % ROUNDS, "op22/plain", "jt/jump v1=%d" % label,
            "ret/plain", "exit/plain"]
    return out


def unit():
    out = ["options lang=4 level=%d" % LEVEL, "type type=&t4 size=4 dtype=5"]
    procs = [("keep", 10, 31, False), ("none", 10, 31, False), ("bsel", 10, 18, True),
             ("bsave", 10, 19, False), ("csel", 11, 18, True), ("csave", 11, 19, False),
             ("cnone", 11, 31, True)]
    for name, cls, _, _ in procs:
        out.append('declare sym=$%s class=%d dtype=14 name="xc_%s"' % (name, cls, name))
    for v in DOUBLES:
        out.append('declare sym=$%s class=6 dtype=11 size=8 align=8 name="xc_%s"' % (v, v))
    out.append('declare sym=$count class=6 dtype=5 size=4 align=4 name="xc_count"')
    out.append('declare sym=$bsel_n class=2 dtype=5 size=4 owner=$bsel name="n"')
    for p in ("keep", "none"):
        out.append('declare sym=$%s_i class=1 dtype=5 size=4 owner=$%s name="i"' % (p, p))
        for v in LOCALS:
            out.append('declare sym=$%s_%s class=1 dtype=11 size=8 align=8 owner=$%s name="%s"' %
                       (p, v, p, v))
    for name, _, linkage, value in procs:
        out.append("entry sym=$%s linkage=%d%s" %
                   (name, linkage, " type=&t4 parms=1" if value else ""))
    out.append("file w")
    out += loop("keep", 1,
                reused_after("kB", "kC", ["call/call callee=$bsave args=0"]) +
                kept_below("kA", "bsel") +
                kept_below("kA2", "csel") +
                reused_after("kB2", "kC2", ["call/call callee=$csave args=0"]))
    out += loop("none", 2,
                reused_after("nB", "nC", load("i") + ["call/call callee=$cnone args=1"]) +
                kept_below("nA", "cnone"))
    # xc_bsel(n): xs += deep + n; returns 2n + 1 (the argument comes in eax).
    out += ["entry/sym sym=$bsel", "parm/sym sym=$bsel_n"] + load("xs") + deep() + ["add/plain"] + load("bsel_n") + [
        "cvt/convert word=8 byte=11", "add/plain", "store/sym sym=$xs"] + load("bsel_n") + [
        "const/value v1=2 dtype=5 size=4", "mul/plain", "const/value v1=1 dtype=5 size=4",
        "add/plain", "callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    # xc_bsave(): xs2 += deep; count += 1.
    out += ["entry/sym sym=$bsave"] + load("xs2") + deep() + ["add/plain", "store/sym sym=$xs2"] + \
        load("count") + ["const/value v1=1 dtype=5 size=4", "add/plain", "store/sym sym=$count",
                         "ret/plain", "exit/plain"]
    return "\n".join(out) + "\n"


sys.stdout.write(unit())
