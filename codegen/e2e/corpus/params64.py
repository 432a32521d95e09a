#!/usr/bin/python3
"""64-bit parameters and results: procedures taking signed and unsigned
64-bit values among 32-bit ones, returning 64-bit values in edx:eax, calling
each other and C with 64-bit arguments and using the 64-bit results.
Argument: the unit's optimisation level (default 1).
With --twin: the C declarations of the procedures."""
import sys

LEVEL = 1
TWIN = False
for arg in sys.argv[1:]:
    if arg == "--twin":
        TWIN = True
    else:
        LEVEL = int(arg)

I32, I64, U64 = (5, 4), (5, 8), (6, 8)
C_TYPES = {I32: "int", I64: "long long", U64: "unsigned long long"}

# name: (result, [(parameter, type)])
PROCS = {
    "add64": (I64, [("a", I64), ("b", I64)]),
    "sub3": (U64, [("a", U64), ("b", U64), ("c", U64)]),
    "lo_mix": (I32, [("i", I32), ("a", I64), ("b", U64), ("j", I32)]),
    "and_not": (I64, [("a", I64), ("i", I32), ("b", I64)]),
    "through_c": (I64, [("a", I64), ("k", I32), ("b", I64)]),
    "chain": (U64, [("a", U64), ("b", U64), ("c", U64)]),
}
# C routines the unit calls: ccomb(x, k, y) and cpick(k, x).
C_PROCS = {
    "ccomb": (I64, [("x", I64), ("k", I32), ("y", I64)]),
    "cpick": (U64, [("k", I32), ("x", U64)]),
}


def unit():
    out = ["options lang=5 level=%d" % LEVEL, "type type=&t4 size=4 dtype=5",
           "type type=&t8 size=8 dtype=5", "type type=&u8 size=8 dtype=6"]
    tref = {I32: "&t4", I64: "&t8", U64: "&u8"}
    for name, (_, parms) in PROCS.items():
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        for p, (dtype, size) in parms:
            out.append('declare sym=$%s_%s class=2 dtype=%d size=%d owner=$%s name="%s"' %
                       (name, p, dtype, size, name, p))
    for name in C_PROCS:
        out.append('declare sym=$%s class=11 dtype=14 name="%s"' % (name, name))
    for name, (result, _) in list(PROCS.items()) + list(C_PROCS.items()):
        out.append("entry sym=$%s linkage=31 type=%s" % (name, tref[result]))
    out.append("file w")

    def head(name):
        out.append("entry/sym sym=$%s" % name)
        for p, _ in PROCS[name][1]:
            out.append("parm/sym sym=$%s_%s" % (name, p))

    def load(name, p):
        out.append("load/sym sym=$%s_%s" % (name, p))

    def call(callee, args):
        # Arguments are delivered from the last one to the first.
        for a in reversed(args):
            if isinstance(a, int):
                out.append("const/value v1=%d dtype=5 size=4" % a)
            else:
                load(*a)
        out.append("call/call callee=$%s args=%d" % (callee, len(args)))

    def value_return(name):
        dtype, size = PROCS[name][0]
        out.extend(["callval/value dtype=%d size=%d" % (dtype, size), "ret/plain", "exit/plain"])

    # add64(a, b) = a + b
    head("add64")
    load("add64", "a")
    load("add64", "b")
    out.append("add/plain")
    value_return("add64")
    # sub3(a, b, c) = (a - b) ^ c
    head("sub3")
    for p in "ab":
        load("sub3", p)
    out.append("sub/plain")
    load("sub3", "c")
    out.append("xor/plain")
    value_return("sub3")
    # lo_mix(i, a, b, j) = (i - j) + (int)(a ^ b)
    head("lo_mix")
    load("lo_mix", "i")
    load("lo_mix", "j")
    out.append("sub/plain")
    load("lo_mix", "a")
    load("lo_mix", "b")
    out += ["xor/plain", "cvt/convert word=4 byte=5", "add/plain"]
    value_return("lo_mix")
    # and_not(a, i, b) = ~a & b
    head("and_not")
    load("and_not", "a")
    out.append("op97/plain")
    load("and_not", "b")
    out.append("and/plain")
    value_return("and_not")
    # through_c(a, k, b) = ccomb(b, k, a) - a
    head("through_c")
    call("ccomb", [("through_c", "b"), ("through_c", "k"), ("through_c", "a")])
    load("through_c", "a")
    out.append("sub/plain")
    value_return("through_c")
    # chain(a, b, c) = sub3(add64(a, b), c, cpick(3, a)) | b
    head("chain")
    out.append("load/sym sym=$chain_a")
    out += ["const/value v1=3 dtype=5 size=4", "call/call callee=$cpick args=2"]
    load("chain", "c")
    load("chain", "b")
    load("chain", "a")
    out += ["call/call callee=$add64 args=2", "call/call callee=$sub3 args=3"]
    load("chain", "b")
    out.append("or/plain")
    value_return("chain")
    return "\n".join(out)


def twin():
    out = []
    for name, (result, parms) in list(PROCS.items()) + list(C_PROCS.items()):
        out.append("%s %s(%s);" % (C_TYPES[result], name,
                                   ", ".join("%s %s" % (C_TYPES[t], p) for p, t in parms)))
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if TWIN else unit())
