#!/usr/bin/python3
"""Parameters: procedures of 1 to 6 and of 20 parameters, each returning a
combination that uses every parameter once (one of 6 and one of 20 of
signed and unsigned 1, 2 and 4 bytes); procedures that pass their
parameters on to each other and to C; Ackermann and Fibonacci by recursion.
With --twin: the combinations as C."""
import sys

COUNTS = [1, 2, 3, 4, 5, 6, 20]
# pn's parameters: (data type, size) of signed and unsigned 1, 2 and 4 bytes.
NARROW = [(5, 1), (6, 1), (5, 2), (6, 2), (5, 4), (6, 4)]
C_TYPES = {(5, 1): "signed char", (6, 1): "unsigned char", (5, 2): "short",
           (6, 2): "unsigned short", (5, 4): "int", (6, 4): "unsigned"}
OPS = [("sub", "-"), ("add", "+"), ("xor", "^"), ("or", "|"), ("and", "&")]


def op_of(i):
    return OPS[i % len(OPS)]


# pw: 20 parameters of the NARROW types in turn.
WIDE = [NARROW[i % len(NARROW)] for i in range(20)]


def params(n):
    return ["a%d" % i for i in range(1, n + 1)]


def unit():
    names = ["p%d" % n for n in COUNTS] + ["pass3", "ack", "fib", "pn", "pw"]
    out = ["options lang=5 level=1", "type type=&t4 size=4 dtype=5"]
    decls = {"p%d" % n: params(n) for n in COUNTS}
    decls.update({"pass3": ["x", "y", "z"], "ack": ["m", "n"], "fib": ["k"],
                  "pn": params(len(NARROW)), "pw": params(len(WIDE))})
    for name in names:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        for i, p in enumerate(decls[name]):
            dtype, size = {"pn": NARROW, "pw": WIDE}.get(name, [(5, 4)] * 20)[i]
            out.append('declare sym=$%s_%s class=2 dtype=%d size=%d owner=$%s name="%s"' %
                       (name, p, dtype, size, name, p))
    out.append('declare sym=$cmix class=11 dtype=14 name="cmix"')
    for name in names:
        out.append("entry sym=$%s linkage=31 type=&t4" % name)
    out.append("entry sym=$cmix linkage=31 type=&t4")
    out.append("file w")

    def head(name):
        out.append("entry/sym sym=$%s" % name)
        for p in decls[name]:
            out.append("parm/sym sym=$%s_%s" % (name, p))

    def load(name, p):
        out.append("load/sym sym=$%s_%s" % (name, p))

    def const(v):
        out.append("const/value v1=%d dtype=5 size=4" % v)

    def value_return():
        out += ["callval/value dtype=5 size=4", "ret/plain"]

    for n in COUNTS:
        name = "p%d" % n
        head(name)
        ps = decls[name]
        load(name, ps[0])
        for i, p in enumerate(ps[1:]):
            load(name, p)
            out.append("%s/plain" % op_of(i)[0])
        out += ["callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    # pn: each parameter widened to int, then combined as the p procedures do;
    # the first and fourth are also passed on to C: + cmix(a1, a4).
    head("pn")
    ps = decls["pn"]
    for i, p in enumerate(ps):
        load("pn", p)
        out.append("cvt/convert word=4 byte=5")
        if i:
            out.append("%s/plain" % op_of(i - 1)[0])
    for p in [ps[3], ps[0]]:
        load("pn", p)
        out.append("cvt/convert word=4 byte=5")
    out += ["call/call callee=$cmix args=2", "add/plain"]
    out += ["callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    # pw: each parameter widened to int and combined as the p procedures do.
    head("pw")
    for i, p in enumerate(decls["pw"]):
        load("pw", p)
        out.append("cvt/convert word=4 byte=5")
        if i:
            out.append("%s/plain" % op_of(i - 1)[0])
    out += ["callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    # pass3(x, y, z) = p3(z, x, y) - cmix(y, z): arguments pushed last first.
    head("pass3")
    for p in ["y", "x", "z"]:
        load("pass3", p)
    out.append("call/call callee=$p3 args=3")
    for p in ["z", "y"]:
        load("pass3", p)
    out += ["call/call callee=$cmix args=2", "sub/plain"]
    out += ["callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    # ack(m, n): m == 0 -> n + 1; n == 0 -> ack(m - 1, 1); else ack(m - 1, ack(m, n - 1)).
    head("ack")
    load("ack", "m")
    const(0)
    out += ["op18/plain", "jf/jump v1=1"]
    load("ack", "n")
    const(1)
    out += ["add/plain", "callval/value dtype=5 size=4", "ret/plain", "label/labelref label=1"]
    load("ack", "n")
    const(0)
    out += ["op18/plain", "jf/jump v1=2"]
    const(1)
    load("ack", "m")
    const(1)
    out += ["sub/plain", "call/call callee=$ack args=2", "callval/value dtype=5 size=4",
            "ret/plain", "label/labelref label=2"]
    load("ack", "n")
    const(1)
    out.append("sub/plain")
    load("ack", "m")
    out.append("call/call callee=$ack args=2")
    load("ack", "m")
    const(1)
    out += ["sub/plain", "call/call callee=$ack args=2", "callval/value dtype=5 size=4",
            "ret/plain", "exit/plain"]
    # fib(k): k < 2 -> k; else fib(k - 1) + fib(k - 2).
    head("fib")
    load("fib", "k")
    const(2)
    out += ["op22/plain", "jf/jump v1=3"]
    load("fib", "k")
    out += ["callval/value dtype=5 size=4", "ret/plain", "label/labelref label=3"]
    load("fib", "k")
    const(1)
    out += ["sub/plain", "call/call callee=$fib args=1"]
    load("fib", "k")
    const(2)
    out += ["sub/plain", "call/call callee=$fib args=1", "add/plain",
            "callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
    return "\n".join(out)


def twin():
    out = []
    for n in COUNTS:
        ps = params(n)
        decl = ", ".join("unsigned %s" % p for p in ps)
        out.append("int p%d(%s);" % (n, ", ".join("int %s" % p for p in ps)))
        expr = ps[0]
        for i, p in enumerate(ps[1:]):
            expr = "(%s %s %s)" % (expr, op_of(i)[1], p)
        out.append("static int c_p%d(%s) { return (int)%s; }" % (n, decl, expr))
    ps = params(len(NARROW))
    out.append("int pn(%s);" % ", ".join("%s %s" % (C_TYPES[t], p) for t, p in zip(NARROW, ps)))
    out.append("int cmix(int a, int b);")
    expr = "(unsigned)(int)%s" % ps[0]
    for i, p in enumerate(ps[1:]):
        expr = "(%s %s (unsigned)(int)%s)" % (expr, op_of(i)[1], p)
    out.append("static int c_pn(%s) { return (int)(%s + (unsigned)cmix(a1, a4)); }" %
               (", ".join("%s %s" % (C_TYPES[t], p) for t, p in zip(NARROW, ps)), expr))
    ps = params(len(WIDE))
    typed = ", ".join("%s %s" % (C_TYPES[t], p) for t, p in zip(WIDE, ps))
    out.append("int pw(%s);" % typed)
    expr = "(unsigned)(int)%s" % ps[0]
    for i, p in enumerate(ps[1:]):
        expr = "(%s %s (unsigned)(int)%s)" % (expr, op_of(i)[1], p)
    out.append("static int c_pw(%s) { return (int)%s; }" % (typed, expr))
    out.append("#define COUNTS(X) " + " ".join("X(%d)" % n for n in COUNTS))
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if len(sys.argv) > 1 and sys.argv[1] == "--twin" else unit())
