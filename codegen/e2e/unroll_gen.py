#!/usr/bin/python3
"""A seeded generator of counted loops for the unrolling phase, written once as
W-code and once as C: loops behind the test that skips them when they would
run no trip, to bounds known only at run time (masked arguments, multiplied or
shifted, plus constants, some near the edges of a 4-byte integer), up and
down by steps of 1, 2 and 4; the same loops without that test; fills and
copies of arrays of 1, 2 and 4-byte elements to run-time bounds; counters of
2 bytes; constant loops that call a routine.

  unroll_gen.py unit SEED     the W-code text (W-code level 3)
  unroll_gen.py twin SEED     the C driver: the twin and the comparison
  unroll_gen.py batch WORK FIRST LAST
                              both for seeds FIRST..LAST in one run:
                              WORK/SEED.unit and WORK/SEED.twin

Arithmetic wraps on both sides (the C twin computes in unsigned); array
indices stay within the arrays of 128 elements."""
import random
import sys

import gen_batch

ARRAYS = [("b8", 1), ("c8", 1), ("h16", 2), ("g16", 2), ("w32", 4), ("v32", 4)]
CTYPE = {1: "signed char", 2: "short", 4: "int"}
ARGS = [0, 1, 2, 3, 5, 8, 13, 64, 100, 127, -1, -9, 2147483647, -2147483648]
REL = {"==": 18, ">=": 19, ">": 20, "<=": 21, "<": 22, "!=": 23}
SKIP = {"<=": ">", "<": ">=", ">=": "<", ">": "<="}


def k(v, size=4):
    return "const/value v1=%d dtype=5 size=%d" % (v, size)


class Proc:
    def __init__(self, name):
        self.name = name
        self.locals = {"s": 4}
        self.w = []
        self.c = []
        self.labels = 0

    def var(self, v, size=4):
        if v != "a":  # the parameter
            self.locals.setdefault(v, size)
        return "$%s_%s" % (self.name, v)

    def ld(self, v):
        return "load/sym sym=%s" % self.var(v)

    def st(self, v):
        return "store/sym sym=%s" % self.var(v)

    def label(self):
        self.labels += 1
        return self.labels


class Gen:
    def __init__(self, seed):
        self.rnd = random.Random(seed * 7919 + 17)
        self.procs = []
        for n in range(self.rnd.randint(2, 4)):
            p = Proc("u%d" % n)
            self.procs.append(p)
            p.w += [k(0), p.st("s")]
            p.c.append("  int s = 0;")
            for j in range(self.rnd.randint(1, 3)):
                self.loop(p, "i%d" % j)
            p.w += [p.ld("s"), "callval/value dtype=5 size=4", "ret/plain"]
            p.c.append("  return s;")

    # A run-time value from 0 (or -1) to 124: a masked argument multiplied by
    # a power of two (or by 3), perhaps plus a constant, as W-code and C.
    def runtime(self, p, negative=True):
        mask = self.rnd.choice([3, 7, 15])
        w, c = [p.ld("a"), k(mask), "and/plain"], "(a & %d)" % mask
        kind = self.rnd.choice(["mul", "shl", "mul3", "plain"])
        if kind == "mul":
            scale = self.rnd.choice([s for s in (2, 4, 8) if mask * s <= 120])
            w, c = w + [k(scale), "mul/plain"], "%s * %d" % (c, scale)
        elif kind == "shl":
            bits = self.rnd.choice([b for b in (1, 2, 3) if mask << b <= 120])
            w, c = w + [k(bits), "shl/plain"], "(%s << %d)" % (c, bits)
        elif kind == "mul3":
            w, c = w + [k(3), "mul/plain"], "%s * 3" % c
        if self.rnd.random() < 0.3:
            add = self.rnd.choice([-1, 1, 2, 4] if negative else [1, 2, 4])
            w, c = w + [k(add), "add/plain"], "(%s + %d)" % (c, add)
        return w, c

    def body(self, p, i):
        """One or two statements reading the counter, the argument and s."""
        w, c = [], []
        for _ in range(self.rnd.randint(1, 2)):
            r = self.rnd.random()
            if r < 0.5:
                op, cop = self.rnd.choice([("add", "+"), ("xor", "^"), ("sub", "-")])
                m = self.rnd.choice([1, 3, 5])
                w += [p.ld("s"), k(m), "mul/plain", p.ld(i), p.ld("a"), "xor/plain",
                      "%s/plain" % op, p.st("s")]
                c.append("    s = (int)((unsigned)s * %du %s ((unsigned)%s ^ (unsigned)a));"
                         % (m, cop, i))
            elif r < 0.8:
                arr, size = self.rnd.choice(ARRAYS)
                w += ["addr/sym sym=$%s" % arr, p.ld(i), k(127), "and/plain", k(size),
                      "mul/plain", "aadd/plain", p.ld("s"), p.ld(i), "add/plain",
                      "istore/value dtype=5 size=%d" % size]
                c.append("    t_%s[%s & 127] = (%s)((unsigned)s + (unsigned)%s);"
                         % (arr, i, CTYPE[size], i))
            else:
                w += [p.ld(i), p.ld("s"), "call/call callee=$mix args=2", p.ld("s"), "add/plain",
                      p.st("s")]
                c.append("    s = (int)((unsigned)mix(s, %s) + (unsigned)s);" % i)
        return w, c

    def counted(self, p, i, start, bound, cont, step, body, guard):
        """start and bound: (W-code, C); the loop as the front end writes it."""
        skip = p.label()
        top = p.label()
        w = start[0] + [p.st(i)]
        if guard:
            w += [p.ld(i)] + bound[0] + ["op%d/plain" % REL[SKIP[cont]], "jt/jump v1=%d" % skip]
        w += ["label/labelref label=%d" % top] + body[0]
        w += [p.ld(i), k(step), "add/plain", p.st(i), p.ld(i)] + bound[0]
        w += ["op%d/plain" % REL[cont], "jt/jump v1=%d" % top, "label/labelref label=%d" % skip]
        loop = "  do {\n%s\n    %s = (int)((unsigned)%s + %du);\n  } while (%s %s %s);" % (
            "\n".join(body[1]), i, i, step & 0xffffffff, i, cont, bound[1])
        c = "  %s = %s;\n" % (i, start[1])
        c += ("  if (%s %s %s) {\n%s\n  }" % (i, cont, bound[1], loop)) if guard else loop
        p.w += w
        p.c.append("  {\n    int %s;\n%s\n    s = (int)((unsigned)s + (unsigned)%s);\n  }"
                   % (i, c, i))
        p.w += [p.ld("s"), p.ld(i), "add/plain", p.st("s")]

    def loop(self, p, i):
        kind = self.rnd.choice(["sum", "sum", "down", "edge", "move", "move", "short", "calls"])
        guard = self.rnd.random() < 0.85
        if kind == "sum":
            step = self.rnd.choice([1, 1, 2, 4])
            start = self.rnd.choice([0, 1, 2, -3])
            bound = self.runtime(p)
            cont = self.rnd.choice(["<", "<="])
            self.counted(p, i, ([k(start)], str(start)), bound, cont, step, self.body(p, i), guard)
        elif kind == "down":
            step = self.rnd.choice([-1, -1, -2, -4])
            w, c = self.runtime(p)
            end = self.rnd.choice([0, 1, -2])
            cont = self.rnd.choice([">", ">="])
            self.counted(p, i, (w, c), ([k(end)], str(end)), cont, step, self.body(p, i), guard)
        elif kind == "edge":
            step = self.rnd.choice([1, 2])
            w, c = self.runtime(p)
            if self.rnd.random() < 0.5:
                base = 2147483647 - 130
                start = ([k(base)], str(base))
                bound = (w + [k(base), "add/plain"], "(int)((unsigned)(%s) + %du)" % (c, base))
            else:
                base = -2147483647 - 1
                start = (w + [k(base), "add/plain"], "(int)((unsigned)(%s) + 0x80000000u)" % c)
                bound = ([k(base + 128)], "(-2147483647 - 1 + 128)")
            self.counted(p, i, start, bound, "<", step, self.body(p, i), guard)
        elif kind == "move":
            arr, size = self.rnd.choice(ARRAYS)
            src = self.rnd.choice([a for a, s in ARRAYS if s == size and a != arr] + [None])
            idx = [p.ld(i), k(size), "mul/plain"]
            if src is None:
                fill = self.rnd.choice([0, -1, 0x101, 7])
                value = ([k(fill, size)], "(%s)%d" % (CTYPE[size], fill))
            else:
                value = (["addr/sym sym=$%s" % src] + idx +
                         ["aadd/plain", "iload/value dtype=5 size=%d" % size],
                         "t_%s[%s]" % (src, i))
            body = (["addr/sym sym=$%s" % arr] + idx + ["aadd/plain"] + value[0] +
                    ["istore/value dtype=5 size=%d" % size],
                    ["    t_%s[%s] = %s;" % (arr, i, value[1])])
            w, c = self.runtime(p, False)
            first = self.rnd.choice([0, 1, 3])
            if self.rnd.random() < 0.7:
                self.counted(p, i, ([k(first)], str(first)), (w, c), "<=", 1, body, guard)
            else:
                self.counted(p, i, (w, c), ([k(first)], str(first)), ">=", -1, body, guard)
        elif kind == "short":
            # A 2-byte counter with constant bounds that fit it.
            v = i + "h"
            p.var(v, 2)
            first = self.rnd.choice([-300, -5, 0, 32000])
            trips = self.rnd.choice([1, 7, 12, 64, 100])
            step = self.rnd.choice([1, 3])
            last = first + (trips - 1) * step
            top = p.label()
            widen, narrow = "cvt/convert word=4 byte=5", "cvt/convert word=2 byte=5"
            ld = "load/sym sym=%s" % p.var(v, 2)
            st = "store/sym sym=%s" % p.var(v, 2)
            p.w += [k(first), narrow, st, "label/labelref label=%d" % top,
                    p.ld("s"), k(5), "mul/plain", ld, widen, "add/plain", p.ld("a"), "xor/plain",
                    p.st("s"), ld, widen, k(step), "add/plain", narrow, st, ld, widen, k(last),
                    "op21/plain", "jt/jump v1=%d" % top,
                    p.ld("s"), ld, widen, "add/plain", p.st("s")]
            p.c.append("  {\n    short %s = %d;\n    do {\n"
                       "      s = (int)(((unsigned)s * 5u + (unsigned)%s) ^ (unsigned)a);\n"
                       "      %s = (short)(%s + %d);\n    } while (%s <= %d);\n"
                       "    s = (int)((unsigned)s + (unsigned)%s);\n  }"
                       % (v, first, v, v, v, step, v, last, v))
        else:
            trips = self.rnd.choice([1, 3, 10, 40])
            body = ([p.ld(i), p.ld("s"), p.ld("a"), "add/plain", "call/call callee=$mix args=2",
                     p.ld("s"), "add/plain", p.st("s")],
                    ["    s = (int)((unsigned)mix((int)((unsigned)s + (unsigned)a), %s) + "
                     "(unsigned)s);" % i])
            self.counted(p, i, ([k(1)], "1"), ([k(trips)], str(trips)), "<=", 1, body, False)

    def unit(self):
        out = ["options lang=5 level=3", "type type=&t4 size=4 dtype=5"]
        for p in self.procs:
            out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p.name, p.name))
            out.append('declare sym=$%s_a class=2 dtype=5 size=4 owner=$%s name="a"'
                       % (p.name, p.name))
            for v, size in sorted(p.locals.items()):
                out.append('declare sym=$%s_%s class=1 dtype=5 size=%d align=%d owner=$%s '
                           'name="%s"' % (p.name, v, size, size, p.name, v))
        out.append('declare sym=$mix class=11 dtype=14 name="mix"')
        for arr, size in ARRAYS:
            out.append('declare sym=$%s class=6 dtype=13 size=%d align=%d name="%s"'
                       % (arr, 128 * size, size, arr))
        for p in self.procs:
            out.append("entry sym=$%s linkage=31 type=&t4" % p.name)
        out.append("entry sym=$mix linkage=31 type=&t4")
        out.append("file w")
        for p in self.procs:
            out.append("entry/sym sym=$%s" % p.name)
            out.append("parm/sym sym=$%s_a" % p.name)
            out += p.w
            out.append("exit/plain")
        return "\n".join(out) + "\n"

    def twin(self):
        out = ["#include <stdio.h>", "#include <string.h>",
               "int mix(int a, int b) { return (int)((unsigned)a * 31u) ^ (b >> 3); }"]
        for arr, size in ARRAYS:
            out.append("%s %s[128];\nstatic %s t_%s[128];" % (CTYPE[size], arr, CTYPE[size], arr))
        for p in self.procs:
            out.append("int %s(int);" % p.name)
            out.append("static int t_%s(int a) {\n%s\n}" % (p.name, "\n".join(p.c)))
        out.append("static void set(int c) {")
        for arr, size in ARRAYS:
            out.append("  for (int e = 0; e < 128; ++e) %s[e] = t_%s[e] = (%s)(e * %d - c);"
                       % (arr, arr, CTYPE[size], 5 + size))
        out.append("}")
        out.append("static int same(void) {\n  return 1" +
                   "".join("\n    && !memcmp(%s, t_%s, sizeof %s)" % (a, a, a)
                           for a, _ in ARRAYS) + ";\n}")
        out.append("static const int args[] = {%s};" %
                   ", ".join("(int)%du" % (a & 0xffffffff) for a in ARGS))
        out.append("int main(void) {\n  int bad = 0;\n"
                   "  for (unsigned c = 0; c < sizeof args / sizeof args[0]; ++c) {")
        for p in self.procs:
            out.append("    set((int)c);\n    {\n      int got = %s(args[c]), want = t_%s(args[c]);\n"
                       "      printf(\"%s %%d\\n\", got);\n"
                       "      if (got != want || !same()) {\n"
                       "        printf(\"MISMATCH %s: C gives %%d\\n\", want);\n"
                       "        bad = 1;\n      }\n    }" % (p.name, p.name, p.name, p.name))
        out.append("  }\n  return bad;\n}")
        return "\n".join(out) + "\n"


def main(argv):
    if len(argv) == 2 and argv[0] in ("unit", "twin"):
        g = Gen(int(argv[1]))
        sys.stdout.write(g.unit() if argv[0] == "unit" else g.twin())
        return 0
    if len(argv) == 4 and argv[0] == "batch":
        gen_batch.write_seeds(argv[1], int(argv[2]), int(argv[3]), lambda seed: Gen(seed).unit(),
                              lambda seed: Gen(seed).twin())
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
