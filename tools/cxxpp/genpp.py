#!/usr/bin/env python3
"""Writes seeded C89 programs that exercise the preprocessor.

genpp.py SEED DIR          a program DIR/main.c with headers in DIR/inc
genpp.py --big MB FILE      one large input for the benchmark"""
import os
import random
import sys

NAMES = ["alpha", "beta", "gamma", "delta", "eps", "zeta", "eta", "theta"]


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.objs = []     # object-like macro names
        self.funcs = []    # (name, arity, pastes): a pasting macro takes single-token arguments
        self.n = 0

    def fresh(self, prefix):
        self.n += 1
        return "%s%d" % (prefix, self.n)

    def atom(self, params=(), depth=0):
        r = self.r
        c = r.randrange(10) if depth < 3 else r.randrange(7)
        if params and c < 4:
            return r.choice(params)
        if c < 5:
            return str(r.randrange(100))
        if c < 6:
            return r.choice(NAMES)
        if c < 7 and self.objs:
            return r.choice(self.objs)
        if c < 8 and self.funcs:
            name, arity, pastes = r.choice(self.funcs)
            if pastes:  # ## needs operands that paste into one valid token
                return "%s(%s)" % (name, ", ".join(self.pastable() for _ in range(arity)))
            return "%s(%s)" % (name, ", ".join(self.expr(params, depth + 1, False)
                                                for _ in range(arity)))
        if c < 9:
            return r.choice(['"s%d"' % r.randrange(9), "'c'", "1.5e3", "0x1F"])
        return "(" + self.expr(params, depth + 1) + ")"

    def pastable(self):
        """A name or an integer: pasted to a name or an integer on either side, one token."""
        r = self.r
        return r.choice(NAMES + self.objs + [str(r.randrange(100))])

    def expr(self, params=(), depth=0, comma=True):
        r = self.r
        ops = ["+", "-", "*", "<<", "&", "|", "=="] + ([","] if comma else [])
        e = self.atom(params, depth)
        for _ in range(r.randrange(3) if depth < 2 else 0):
            e += " %s %s" % (r.choice(ops), self.atom(params, depth))
        return e

    def body(self, params):
        """The replacement list, and whether it pastes a parameter."""
        r = self.r
        parts = [self.expr(params)]
        pastes = False
        if params and r.random() < 0.3:
            parts.append("#" + r.choice(params))
        if params and r.random() < 0.3:
            parts.append("%s ## %s" % (r.choice(params), r.choice(["_x", "1", r.choice(params)])))
            pastes = True
        if r.random() < 0.2:
            parts.append("pre ## %s" % (r.choice(params) if params else "post"))
            pastes = pastes or bool(params)
        return " ".join(parts), pastes

    def define(self):
        r = self.r
        if r.random() < 0.5:
            name = self.fresh("OBJ")
            line = "#define %s %s" % (name, self.body(())[0])
            self.objs.append(name)
        else:
            name = self.fresh("FN")
            arity = r.randrange(4)
            params = tuple("p%d" % i for i in range(arity))
            body, pastes = self.body(params)
            line = "#define %s(%s) %s" % (name, ", ".join(params), body)
            self.funcs.append((name, arity, pastes))
        return line

    def line(self):
        r = self.r
        c = r.randrange(12)
        if c < 3:
            return self.define()
        if c == 3 and self.objs:
            victim = r.choice(self.objs)
            self.objs.remove(victim)
            return "#undef " + victim
        if c == 4:
            cond = r.choice(["defined(%s)" % (r.choice(self.objs) if self.objs else "NONE"),
                             "%d > %d" % (r.randrange(9), r.randrange(9)),
                             "!defined NONE && 1"])
            inner = [self.line() for _ in range(r.randrange(3))]
            other = [self.line() for _ in range(r.randrange(3))]
            return "\n".join(["#if " + cond] + inner + ["#else"] + other + ["#endif"])
        if c == 5:
            return "/* comment %d */ int v%d = %s;" % (r.randrange(99), self.n, self.expr())
        return "x%d = %s;" % (r.randrange(99), self.expr())

    def program(self, headers):
        lines = ['#include "%s"' % h for h in headers]
        lines += [self.line() for _ in range(self.r.randrange(10, 40))]
        return "\n".join(lines) + "\n"


def write_case(seed, out):
    g = Gen(seed)
    os.makedirs(os.path.join(out, "inc"), exist_ok=True)
    headers = []
    for i in range(g.r.randrange(3)):
        name = "h%d.h" % i
        guard = "H%d_GUARD" % i
        text = "#ifndef %s\n#define %s\n%s#endif\n" % (
            guard, guard, "".join(g.line() + "\n" for _ in range(4)))
        with open(os.path.join(out, "inc", name), "w") as f:
            f.write(text)
        headers += [name, name]
    with open(os.path.join(out, "main.c"), "w") as f:
        f.write(g.program(headers))


def write_big(megabytes, path):
    g = Gen(12345)
    header = os.path.join(os.path.dirname(os.path.abspath(path)), "big_header.h")
    with open(header, "w") as f:
        f.write("#ifndef BIG_H\n#define BIG_H\n#define HDR(a, b) a ## b + #a\n#endif\n")
    for _ in range(30):
        g.define()
    defs = [g.define() for _ in range(30)]
    target = megabytes * 1024 * 1024
    size = 0
    with open(path, "w") as f:
        f.write("\n".join(defs) + "\n")
        while size < target:
            chunk = '#include "big_header.h"\n' + "\n".join(
                g.line() if not g.r.random() < 0.2 else "#if 0\n" + g.line() + "\n#endif"
                for _ in range(200)) + "\n"
            chunk = "\n".join(l for l in chunk.split("\n") if not l.startswith(("#define", "#undef")))
            f.write(chunk + "\n")
            size += len(chunk)


def main():
    if sys.argv[1] == "--big":
        write_big(int(sys.argv[2]), sys.argv[3])
    else:
        write_case(int(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
