#!/usr/bin/env python3
"""Writes seeded C89 programs that exercise the preprocessor.

genpp.py SEED DIR          a program DIR/main.c with headers in DIR/inc
genpp.py --big MB FILE      one large input for the benchmark
genpp.py --expansion MB FILE  one whose macros do most of the work (X-macro tables, # and ##)
genpp.py --ordinary MB FILE   code with ordinary macros of two or three levels"""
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


EXPANSION_MACROS = r"""#define CAT(a, b) a ## b
#define XCAT(a, b) CAT(a, b)
#define STR(x) #x
#define XSTR(x) STR(x)
#define TWICE(x) ((x) + (x))
#define SQ(x) TWICE(x) * TWICE(x)
#define MIX(a, b) (SQ(a) ^ TWICE(b))
#define DEEP(a, b, c) MIX(a, b) - MIX(c, XCAT(b, _tail))
#define FIELD(t, n) t CAT(m_, n);
#define COLORS(X) X(red, 1) X(green, 2) X(blue, 3) X(cyan, 4) X(magenta, 5) X(yellow, 6)
#define OPCODES(X) X(load, LD, 2) X(store, ST, 2) X(add, ADD, 3) X(jump, JMP, 1) X(call, CALL, 1)
#define AS_ENUM(n, v) CAT(col_, n) = v,
#define AS_NAME(n, v) STR(n),
#define AS_CASE(n, v) case v: return XSTR(CAT(col_, n));
#define AS_OP(n, code, len) { XCAT(OP_, code), #n, len, MIX(len, code) },
#define RECORD(name, a, b) struct CAT(rec_, name) { FIELD(int, a) FIELD(long, b) FIELD(char, CAT(a, b)) };
"""


def expansion_line(r, i):
    """One line whose expansion is several times its text."""
    c = r.randrange(6)
    v = "v%d" % i
    if c == 0:
        return "enum e%d { COLORS(AS_ENUM) e%d_end };" % (i, i)
    if c == 1:
        return "static const char *names%d[] = { COLORS(AS_NAME) XSTR(CAT(n, %d)) };" % (i, i)
    if c == 2:
        return "const char *f%d(int c) { switch (c) { COLORS(AS_CASE) } return STR(%s); }" % (i, v)
    if c == 3:
        return "struct op ops%d[] = { OPCODES(AS_OP) };" % i
    if c == 4:
        return "RECORD(r%d, a%d, b%d)" % (i, r.randrange(50), r.randrange(50))
    return "int %s = DEEP(%s, x%d, %d) + SQ(MIX(%d, y));" % (v, r.choice(NAMES), i, i, i % 97)


def ordinary_line(r, i):
    """A statement of ordinary code; a third of them use a macro of two or three levels."""
    c = r.randrange(9)
    if c == 0:
        return "  total += MAX(a%d, LIMIT) + ELEM(table, %d);" % (i % 13, i % 7)
    if c == 1:
        return "  if (IS_SET(flags, FLAG_%s)) count = CLAMP(count + %d);" % (
            r.choice(["READ", "WRITE", "EXEC"]), i % 31)
    if c == 2:
        return "  p->%s = GET(q, %s) * AREA;" % (r.choice(NAMES), r.choice(NAMES))
    if c == 3:
        return "  for (i = 0; i < %d; ++i) sum += values[i] * %d;" % (i % 64 + 1, i % 9)
    if c == 4:
        return "  /* step %d */ x%d = (y + %d) << %d;" % (i, i % 50, i % 100, i % 8)
    if c == 5:
        return "  call_%s(%d, \"text %d\", '%s');" % (r.choice(NAMES), i % 10, i, "abc"[i % 3])
    if c == 6:
        return "  while (n-- > 0 && buf[n] != ' ') len = len + %d;" % (i % 5)
    if c == 7:
        return "  result = (float)%d.5e%d / (double)count;" % (i % 99, i % 4)
    return "  %s[%d] = %s ^ 0x%X;" % (r.choice(NAMES), i % 16, r.choice(NAMES), i % 4096)


ORDINARY_MACROS = """#define LIMIT 100
#define WIDTH 80
#define HEIGHT 25
#define AREA (WIDTH * HEIGHT)
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define CLAMP(x) MAX(x, LIMIT)
#define FLAG_READ 1
#define FLAG_WRITE 2
#define FLAG_EXEC 4
#define IS_SET(f, b) (((f) & (b)) != 0)
#define GET(p, f) ((p)->f)
#define ELEM(t, n) (t[(n) % AREA])
"""


def write_generated(megabytes, path, macros, line, per_function):
    """MACROS, then lines made by LINE until the file is MEGABYTES long."""
    r = random.Random(54321)
    target = megabytes * 1024 * 1024
    with open(path, "w") as f:
        f.write(macros)
        size = len(macros)
        i = 0
        while size < target:
            if per_function:
                lines = ["int fn%d(int a0, int flags) {" % i]
                lines += [line(r, i * per_function + k) for k in range(per_function)]
                lines.append("  return total;\n}")
            else:
                lines = [line(r, i)]
            text = "\n".join(lines) + "\n"
            f.write(text)
            size += len(text)
            i += 1


def write_expansion(megabytes, path):
    write_generated(megabytes, path, EXPANSION_MACROS, expansion_line, 0)


def write_ordinary(megabytes, path):
    write_generated(megabytes, path, ORDINARY_MACROS, ordinary_line, 20)


def main():
    if sys.argv[1] == "--big":
        write_big(float(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "--expansion":
        write_expansion(float(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "--ordinary":
        write_ordinary(float(sys.argv[2]), sys.argv[3])
    else:
        write_case(int(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
