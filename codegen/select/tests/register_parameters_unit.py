#!/usr/bin/python3
"""Procedures that receive parameters in registers: the same bodies under
_Optlink (prefix o_, and u_ for unprototyped ones), JavaInternal2 (j_) and
ThisCall (t_), and under _System (s_), which passes none in registers; with
1-, 2- and 4-byte, 64-bit and floating parameters (some never read), a
64-bit one split between the last register and the stack, and a recursion
that passes its parameters on in registers. Each is called by a wrapper of
ours (prefix w_) that C calls in the plain way. The unit declares every
linkage as 31; the test gives the prefixed procedures their linkage before
the back end lays out their parameters.
Arguments: the unit's level (default 1). With --twin: the C declarations."""
import sys

LEVEL = 1
TWIN = False
for arg in sys.argv[1:]:
    if arg == "--twin":
        TWIN = True
    else:
        LEVEL = int(arg)

PREFIXES = ["o", "j", "t", "s", "u"]
# u_ procedures are unprototyped _Optlink ones: their entry stores what the
# caller's descriptor word says arrived in registers. An unprototyped call
# passes no 4-byte floating value, so fsum is not among them.
UNPROTOTYPED = "u"
LEFT_OUT = {("u", "fsum")}
I8, U8, I16, U16 = (5, 1), (6, 1), (5, 2), (6, 2)
I32, U32, I64, U64 = (5, 4), (6, 4), (5, 8), (6, 8)
F32, F64 = (11, 4), (11, 8)
C_TYPES = {I8: "signed char", U8: "unsigned char", I16: "short", U16: "unsigned short",
           I32: "int", U32: "unsigned", I64: "long long", U64: "unsigned long long",
           F32: "float", F64: "double"}
TYPE_REFS = {I32: "&t4", I64: "&t8", U64: "&u8", F64: "&d8"}

# name: (result, [(parameter, type)])
BODIES = {
    "mix6": (I32, [("a", I32), ("b", U8), ("c", I16), ("d", U32), ("e", I8), ("f", U16)]),
    "add64": (I64, [("a", I64), ("b", I64)]),
    "sub3": (U64, [("a", U64), ("b", U64), ("c", U64)]),
    "lo_mix": (I32, [("i", I32), ("a", I64), ("b", U64), ("j", I32)]),
    "mid64": (I64, [("i", I32), ("j", I32), ("a", I64), ("k", I32)]),
    "ack": (I32, [("m", I32), ("n", I32)]),
    "fsum": (F64, [("a", F64), ("i", I32), ("b", F32), ("c", F64), ("d", F64), ("e", F64)]),
    "fpick": (F64, [("a", F64), ("b", F64), ("c", F64)]),
}
MIX_OPS = ["sub", "add", "xor", "sub", "add"]


def procedures():
    procs = {}
    for prefix in PREFIXES:
        for body, (result, parms) in BODIES.items():
            if (prefix, body) in LEFT_OUT:
                continue
            procs["%s_%s" % (prefix, body)] = (result, parms, body)
            procs["w_%s_%s" % (prefix, body)] = (result, parms, "wrap")
    return procs


def unit():
    procs = procedures()
    out = ["options lang=5 level=%d" % LEVEL]
    for t, ref in TYPE_REFS.items():
        out.append("type type=%s size=%d dtype=%d" % (ref, t[1], t[0]))
    for name, (_, parms, body) in procs.items():
        attr = " attr=32" if name[0] == UNPROTOTYPED else ""
        out.append('declare sym=$%s class=10 dtype=14%s name="%s"' % (name, attr, name))
        for p, (dtype, size) in parms:
            out.append('declare sym=$%s_%s class=2 dtype=%d size=%d owner=$%s name="%s"' %
                       (name, p, dtype, size, name, p))
    for name, (result, parms, _) in procs.items():
        out.append("entry sym=$%s linkage=31 type=%s parms=%d" %
                   (name, TYPE_REFS[result], len(parms)))
    out.append("file w")

    def load(name, p):
        out.append("load/sym sym=$%s_%s" % (name, p))

    def widened(name, p, t):
        load(name, p)
        if t[1] < 4:
            out.append("cvt/convert word=4 byte=5")

    for name, (result, parms, body) in procs.items():
        out.append("entry/sym sym=$%s" % name)
        for p, _ in parms:
            out.append("parm/sym sym=$%s_%s" % (name, p))
        if body == "wrap":
            # The arguments are delivered from the last one to the first.
            for p, _ in reversed(parms):
                load(name, p)
            out.append("call/call callee=$%s args=%d" % (name[2:], len(parms)))
        elif body == "mix6":
            for i, (p, t) in enumerate(parms):
                widened(name, p, t)
                if i:
                    out.append("%s/plain" % MIX_OPS[i - 1])
        elif body == "add64":
            load(name, "a")
            load(name, "b")
            out.append("add/plain")
        elif body == "sub3":
            load(name, "a")
            load(name, "b")
            out.append("sub/plain")
            load(name, "c")
            out.append("xor/plain")
        elif body == "lo_mix":
            load(name, "i")
            load(name, "j")
            out.append("sub/plain")
            load(name, "a")
            load(name, "b")
            out += ["xor/plain", "cvt/convert word=4 byte=5", "add/plain"]
        elif body == "mid64":
            # a - (i - j + k), the difference taken at 64 bits
            load(name, "a")
            load(name, "i")
            load(name, "j")
            out.append("sub/plain")
            load(name, "k")
            out += ["add/plain", "cvt/convert word=8 byte=5", "sub/plain"]
        elif body == "fsum":
            # (a - b) * c + d - e + i
            load(name, "a")
            load(name, "b")
            out += ["cvt/convert word=8 byte=11", "sub/plain"]
            load(name, "c")
            out.append("mul/plain")
            load(name, "d")
            out.append("add/plain")
            load(name, "e")
            out.append("sub/plain")
            load(name, "i")
            out += ["cvt/convert word=8 byte=11", "add/plain"]
        elif body == "fpick":
            load(name, "c")  # a and b are passed but never read
        elif body == "ack":
            ack(out, name)
            continue
        out += ["callval/value dtype=%d size=%d" % result, "ret/plain", "exit/plain"]
    return "\n".join(out)


def ack(out, name):
    """ack(m, n): m == 0 -> n + 1; n == 0 -> ack(m - 1, 1); else ack(m - 1, ack(m, n - 1))."""
    def load(p):
        out.append("load/sym sym=$%s_%s" % (name, p))

    def const(v):
        out.append("const/value v1=%d dtype=5 size=4" % v)

    def call():
        out.append("call/call callee=$%s args=2" % name)

    load("m")
    const(0)
    out += ["op18/plain", "jf/jump v1=1"]
    load("n")
    const(1)
    out += ["add/plain", "callval/value dtype=5 size=4", "ret/plain", "label/labelref label=1"]
    load("n")
    const(0)
    out += ["op18/plain", "jf/jump v1=2"]
    const(1)
    load("m")
    const(1)
    out.append("sub/plain")
    call()
    out += ["callval/value dtype=5 size=4", "ret/plain", "label/labelref label=2"]
    load("n")
    const(1)
    out.append("sub/plain")
    load("m")
    call()
    load("m")
    const(1)
    out.append("sub/plain")
    call()
    out += ["callval/value dtype=5 size=4", "ret/plain", "exit/plain"]


# How C calls a procedure of the prefix itself, when it can. A plain call of
# an unprototyped _Optlink procedure pushes every argument into the slots
# that hold them and no descriptor follows it.
C_ATTRIBUTES = {"j": "__attribute__((regparm(2))) ", "t": "__attribute__((thiscall)) ", "s": "",
                "u": ""}


def twin():
    out = []
    for name, (result, parms, body) in procedures().items():
        attribute = ""
        if body != "wrap":
            if body not in ("mix6", "ack") or name[0] not in C_ATTRIBUTES:
                continue  # reached only through its wrapper
            attribute = C_ATTRIBUTES[name[0]]
        out.append("%s %s%s(%s);" % (C_TYPES[result], attribute, name,
                                     ", ".join("%s %s" % (C_TYPES[t], p) for p, t in parms)))
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if TWIN else unit())
