#!/usr/bin/python3
"""Procedures at optimisation level 3 that keep more values live than six
registers hold, so that ebp becomes a register and the frame is addressed
through esp: their parameters and locals are read while arguments are being
pushed, around calls of C, of each other and of themselves, and beside a
double argument kept 8-byte aligned. With --twin: the same procedures in C."""
import sys

OPS = ("add", "xor", "sub", "mul", "add", "xor", "sub")
C_OPS = {"add": "+", "sub": "-", "xor": "^", "mul": "*"}


def tree(height, leaves, counter):
    """Postfix records and the C expression of a balanced tree."""
    if height == 0:
        kind, name = next(leaves)
        return ["load/sym sym=$%s" % name], "(uint32_t)%s" % name.split("_", 1)[1]
    left, lc = tree(height - 1, leaves, counter)
    right, rc = tree(height - 1, leaves, counter)
    op = OPS[counter[0] % len(OPS)]
    counter[0] += 1
    return left + right + ["%s/plain" % op], "(uint32_t)(%s %s %s)" % (lc, C_OPS[op], rc)


def cycle(names):
    while True:
        for n in names:
            yield n


# name: (parameters, body builder)
PARMS = {"tc": 12, "dc": 8, "rc": 8}


def unit():
    out = ["options lang=5 level=3", "type type=&t4 size=4 dtype=5"]
    for name, count in PARMS.items():
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        for i in range(count):
            out.append('declare sym=$%s_p%d class=2 dtype=5 size=4 owner=$%s name="p%d"' %
                       (name, i, name, i))
        out.append('declare sym=$%s_loc class=1 dtype=5 size=4 align=4 owner=$%s name="loc"' %
                   (name, name))
    out.append('declare sym=$dc_d class=2 dtype=11 size=8 owner=$dc name="d"')
    for name in ("cmix3", "cdbl"):
        out.append('declare sym=$%s class=11 dtype=14 name="%s"' % (name, name))
    for name in list(PARMS) + ["cmix3", "cdbl"]:
        out.append("entry sym=$%s linkage=31 type=&t4" % name)
    out.append("file w")
    twin = []

    def params(name):
        return [(0, "%s_p%d" % (name, i)) for i in range(PARMS[name])]

    def load(sym):
        out.append("load/sym sym=$%s" % sym)

    # tc: loc = tree; r = cmix3(p3, tree2, p5) + loc; return r ^ p11.
    out.append("entry/sym sym=$tc")
    for _, p in params("tc"):
        out.append("parm/sym sym=$%s" % p)
    c = [0]
    t1, e1 = tree(8, cycle(params("tc")), c)
    out += t1 + ["store/sym sym=$tc_loc"]
    load("tc_p5")
    t2, e2 = tree(7, cycle(params("tc")[3:] + params("tc")[:3]), c)
    out += t2
    load("tc_p3")
    out += ["call/call callee=$cmix3 args=3"]
    load("tc_loc")
    out.append("add/plain")
    load("tc_p11")
    out += ["xor/plain", "callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    twin.append("static int c_tc(%s) { uint32_t loc = %s; return (int)((uint32_t)cmix3(p3, (int)%s, "
                "p5) + loc ^ (uint32_t)p11); }" %
                (", ".join("int p%d" % i for i in range(12)), e1, e2))
    # dc: r = cdbl(p1, d, tree) ^ tree2; return r.
    out.append("entry/sym sym=$dc")
    for _, p in params("dc"):
        out.append("parm/sym sym=$%s" % p)
    out.append("parm/sym sym=$dc_d")
    t1, e1 = tree(7, cycle(params("dc")), c)
    out += t1
    load("dc_d")
    load("dc_p1")
    out.append("call/call callee=$cdbl args=3")
    t2, e2 = tree(7, cycle(params("dc")[2:] + params("dc")[:2]), c)
    out += t2 + ["xor/plain", "callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    twin.append("static int c_dc(%s, double d) { return (int)((uint32_t)cdbl(p1, d, (int)%s) ^ "
                "%s); }" % (", ".join("int p%d" % i for i in range(8)), e1, e2))
    # rc: p0 == 0 -> tree; else rc(p0 - 1, p2, ..., p7, p1) + tree.
    out.append("entry/sym sym=$rc")
    for _, p in params("rc"):
        out.append("parm/sym sym=$%s" % p)
    load("rc_p0")
    out += ["const/value v1=0 dtype=5 size=4", "op18/plain", "jf/jump v1=1"]
    t1, e1 = tree(7, cycle(params("rc")[1:]), c)
    out += t1 + ["callval/value dtype=5 size=4", "ret/plain", "label/labelref label=1"]
    # Arguments from the last: p1, p7, ..., p2, then p0 - 1.
    for i in [1, 7, 6, 5, 4, 3, 2]:
        load("rc_p%d" % i)
    load("rc_p0")
    out += ["const/value v1=1 dtype=5 size=4", "sub/plain", "call/call callee=$rc args=8"]
    t2, e2 = tree(7, cycle(params("rc")[1:]), c)
    out += t2 + ["add/plain", "callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    args = ", ".join("int p%d" % i for i in range(8))
    twin.append("static int c_rc(%s) { if (p0 == 0) return (int)%s; return (int)((uint32_t)c_rc(p0 - "
                "1, p2, p3, p4, p5, p6, p7, p1) + %s); }" % (args, e1, e2))
    return "\n".join(out), "\n".join(twin)


if __name__ == "__main__":
    print(unit()[1 if "--twin" in sys.argv else 0])
