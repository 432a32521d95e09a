#!/usr/bin/python3
"""Expressions that keep many floating values live on the x87 stack: ten
values loaded before the first operation (the stack holds eight), chains of
non-commutative operations whose operands die on either side, values used
twice, stored values used again and plain copies of loaded values, at the W-code level given on the
command line:  x87_stack.py LEVEL [--twin]  (--twin prints the C twin of
every result instead of the unit)."""
import sys

args = [a for a in sys.argv[1:] if a != "--twin"]
level = int(args[0]) if args else 1
DOUBLES = ["v%d" % k for k in range(10)]
FLOATS = ["f%d" % k for k in range(4)]
OPS = {"add": "+", "sub": "-", "mul": "*", "div": "/"}


def deep(ops, names):
    """names[0] op0 (names[1] op1 (... names[-1])): every name loaded first."""
    return names + list(reversed(ops))


# Each expression is W-code postfix: a name loads it, an operator takes two
# values, "dup" repeats the top, "neg" negates it.
EXPRS = [
    deep(["sub"] * 9, DOUBLES),
    deep(["div"] * 9, DOUBLES),
    deep(["div", "add", "mul", "sub", "div", "add", "mul", "sub", "div"], DOUBLES),
    deep(["sub", "div", "sub", "div", "sub", "div", "sub", "div", "sub"], list(reversed(DOUBLES))),
    # the same variable at both ends of a deep chain
    deep(["sub", "mul", "sub", "mul", "sub", "mul", "sub", "mul", "sub"],
         ["v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v0"]),
    deep(["add", "sub", "mul", "div"] * 2 + ["sub"], ["f0", "v1", "f1", "v2", "f2", "v3", "f3",
                                                     "v4", "f0", "v5"]),
    ["v0", "v1", "sub", "dup", "mul", "v2", "v3", "div", "dup", "dup", "mul", "sub", "sub"],
    ["v4", "v5", "add", "dup", "v6", "sub", "v7", "mul", "div"],
    ["v1", "v0", "sub", "v1", "v0", "div", "v0", "v1", "sub", "mul", "sub", "v0", "v1", "mul",
     "div"],
    ["v2", "neg", "v3", "v4", "mul", "v5", "v6", "sub", "v7", "v8", "div", "v9", "add",
     "sub", "mul", "div"],
    deep(["sub"] * 9, ["v%d" % (k % 3) for k in range(10)]),
    # plain copies of a value live across a chain that fills the stack
    ["v9"],
    deep(["sub"] * 8, ["v%d" % k for k in range(9)]),
    ["v9"],
]
RESULTS = ["r%d" % k for k in range(len(EXPRS))]


def c_expr(expr, temps, k):
    """The C expression; a repeated value goes through a double temporary
    (appended to temps), as the unit's repetition does."""
    stack = []
    for t in expr:
        if t in OPS:
            y, x = stack.pop(), stack.pop()
            stack.append("(%s %s %s)" % (x, OPS[t], y))
        elif t == "dup":
            name = "t%d_%d" % (k, len(temps))
            temps.append((name, stack[-1]))
            stack[-1] = name
            stack.append(name)
        elif t == "neg":
            stack.append("(-%s)" % stack.pop())
        else:
            stack.append(t)
    assert len(stack) == 1
    return stack[0]


def twin():
    out = ["/* The C twin of every result. */", "static void twin(double *r) {"]
    for k, e in enumerate(EXPRS):
        temps = []
        value = c_expr(e, temps, k)
        for name, v in temps:
            out.append("  volatile double %s = %s;" % (name, v))
        out.append("  r[%d] = %s;" % (k, value))
    out.append("}")
    out.append("#define RESULTS %d" % len(EXPRS))
    return "\n".join(out)


def unit():
    out = ["options lang=5 level=%d" % level]
    out.append('declare sym=$xs class=10 dtype=14 name="xs"')
    for name in DOUBLES:
        out.append('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (name, name))
    for name in FLOATS:
        out.append('declare sym=$%s class=6 dtype=11 size=4 align=4 name="%s"' % (name, name))
    out.append('declare sym=$r class=6 dtype=13 size=%d align=8 name="r"' % (8 * len(EXPRS)))
    out.append("type type=&d8 size=8 dtype=11")
    out.append("entry sym=$xs linkage=31")
    out.append("file w")
    out.append("entry/sym sym=$xs")
    for k, e in enumerate(EXPRS):
        for t in e:
            if t in OPS:
                out.append("%s/plain" % t)
            elif t in ("dup", "neg"):
                out.append("%s/plain" % t)
            else:
                out.append("load/sym sym=$%s" % t)
                if t in FLOATS:
                    out.append("cvt/convert word=8 byte=11")
        out.append("store/ref sym=$r type=&d8 offset=%d" % (8 * k))
    out.append("ret/plain")
    out.append("exit/plain")
    return "\n".join(out)


print(twin() if "--twin" in sys.argv else unit())
