#!/usr/bin/python3
"""Differential execution: a seeded generator of integer programs (loops,
branches, nested expressions, locals, globals, calls, arrays indexed by loop
variables, select statements), written once as W-code and once as C.

  diffgen.py unit SEED LEVEL        the W-code text at W-code level LEVEL
  diffgen.py twin SEED              the C driver: the twin and the comparison
  diffgen.py batch WORK FIRST LAST LEVEL
                                    both for seeds FIRST..LAST in one run:
                                    WORK/SEED.unit and WORK/SEED.twin
  diffgen.py run [--all] BIN WORK FIRST LAST [LEVEL...]
                                    seeds FIRST..LAST at levels 1, 2 and 3
                                    (or those given) through wcasm, backend,
                                    gcc -m32 and qemu-i386; prints each
                                    failing seed and exits 1 when one failed.
  diffgen.py reduce BIN WORK SEED LEVEL
                                    the C twin of a failing seed with every
                                    statement left out that it fails without.

Seeds from 100000 on also narrow values to chars and shorts (signed and
unsigned) and widen them again, so that operations and comparisons of
widened narrow values come up.

Divisors are never zero and never -1 (so -2**31 / -1 cannot happen): a
divisor is a non-zero constant other than -1, or (e & 7) + 1, or
(e & 7) - 9. Arithmetic wraps on both sides (the C twin computes in
unsigned); loops count a variable of their own that their body never
writes up to a bound of at most 16, so arrays of 16 are indexed by it."""
import os
import random
import shutil
import subprocess
import sys
import tempfile

import gen_batch

# Seeds of the ctest sweep (1..320) that the back end compiles wrongly, with
# the fault; `run` leaves them out and names them, `run --all` runs them too.
KNOWN_FAULTS = {}

GLOBALS = ["g0", "g1", "g2", "g3"]
ARRAYS = ["a0", "a1"]
ARRAY_LEN = 16
INPUTS = [0, 1, 7, -5, 100, 2147483647, -2147483648, 12345]
# Seeds from here on narrow values now and then.
NARROW_SEEDS = 100000
NARROW = [(1, 5, "signed char"), (1, 6, "unsigned char"), (2, 5, "short"),
          (2, 6, "unsigned short")]

# W-code relation operators: A B opN, read as A rel B.
RELATIONS = [("op18", "=="), ("op19", ">="), ("op20", ">"), ("op21", "<="), ("op22", "<"),
             ("op23", "!=")]
WRAPPING = [("add", "+"), ("sub", "-"), ("mul", "*")]
BITWISE = [("and", "&"), ("or", "|"), ("xor", "^")]


class Expr:
    """An expression as W-code records (postfix) and as C text."""

    def __init__(self, w, c):
        self.w = w
        self.c = c


def const(v):
    return Expr(["const/value v1=%d dtype=5 size=4" % v], "(%d)" % v if v >= -2147483647 else
                "(-2147483647 - 1)")


class Proc:
    def __init__(self, index, nparams, nlocals):
        self.name = "f%d" % index
        self.params = ["p%d" % i for i in range(nparams)]
        self.locals = ["v%d" % i for i in range(nlocals)]
        self.loop_vars = []
        self.has_loops = False
        self.w = []
        self.c = []


class Generator:
    def __init__(self, seed, skip=()):
        self.rnd = random.Random(seed)
        self.narrow = seed >= NARROW_SEEDS
        self.skip = set(skip)
        self.count = 0
        self.label = 0
        self.procs = []
        nprocs = self.rnd.randint(2, 5)
        for i in range(nprocs):
            self.make_proc(i)

    # ---- names -------------------------------------------------------------
    def wsym(self, proc, name):
        if name in GLOBALS or name in ARRAYS:
            return "$" + name
        return "$%s_%s" % (proc.name, name)

    def cname(self, name):
        return "t_" + name if name in GLOBALS or name in ARRAYS else name

    def new_label(self):
        self.label += 1
        return self.label

    # ---- expressions -------------------------------------------------------
    def leaf(self, proc, loops):
        r = self.rnd.random()
        if r < 0.2:
            v = self.rnd.choice([0, 1, 2, 3, 5, 7, 8, 16, 100, -1, -3, 255, 65536, 0x7fffffff,
                                 -0x80000000, self.rnd.randint(-100000, 100000)])
            return const(v)
        if r < 0.35 and loops:
            lv = self.rnd.choice(loops)
            return self.var(proc, lv)
        if r < 0.5:
            return self.element(proc, self.rnd.choice(ARRAYS), self.index(proc, loops))
        names = proc.params + proc.locals + GLOBALS
        return self.var(proc, self.rnd.choice(names))

    def var(self, proc, name):
        return Expr(["load/sym sym=%s" % self.wsym(proc, name)], self.cname(name))

    def element_address(self, proc, array, index):
        return (["addr/sym sym=$%s" % array] + index.w +
                ["const/value v1=4 dtype=5 size=4", "mul/plain", "aadd/plain"])

    def element(self, proc, array, index):
        return Expr(self.element_address(proc, array, index) + ["iload/typed dtype=5"],
                    "%s[%s]" % (self.cname(array), index.c))

    def index(self, proc, loops):
        if loops and self.rnd.random() < 0.6:
            return self.var(proc, self.rnd.choice(loops))
        e = self.expr(proc, loops, 1)
        return Expr(e.w + ["const/value v1=15 dtype=5 size=4", "and/plain"], "(%s & 15)" % e.c)

    def divisor(self, proc, loops, depth):
        r = self.rnd.random()
        if r < 0.4:
            return const(self.rnd.choice([1, 2, 3, 4, 7, 8, 10, 16, -2, -4, -7, 1000]))
        e = self.expr(proc, loops, depth)
        masked = Expr(e.w + ["const/value v1=7 dtype=5 size=4", "and/plain"], "(%s & 7)" % e.c)
        if r < 0.7:
            return Expr(masked.w + ["const/value v1=1 dtype=5 size=4", "add/plain"],
                        "(%s + 1)" % masked.c)
        return Expr(masked.w + ["const/value v1=9 dtype=5 size=4", "sub/plain"],
                    "(%s - 9)" % masked.c)

    def narrowed(self, e):
        size, dtype, ctype = self.rnd.choice(NARROW)
        return Expr(e.w + ["cvt/convert word=%d byte=%d" % (size, dtype),
                           "cvt/convert word=4 byte=5"], "((int)(%s)%s)" % (ctype, e.c))

    def expr(self, proc, loops, depth):
        if depth <= 0 or self.rnd.random() < 0.25:
            e = self.leaf(proc, loops)
            if self.narrow and self.rnd.random() < 0.3:
                return self.narrowed(e)
            return e
        if self.narrow and self.rnd.random() < 0.3:
            return self.narrowed(self.expr(proc, loops, depth - 1))
        r = self.rnd.random()
        a = self.expr(proc, loops, depth - 1)
        if r < 0.3:
            op, c = self.rnd.choice(WRAPPING)
            b = self.expr(proc, loops, depth - 1)
            return Expr(a.w + b.w + ["%s/plain" % op],
                        "(int)((unsigned)%s %s (unsigned)%s)" % (a.c, c, b.c))
        if r < 0.5:
            op, c = self.rnd.choice(BITWISE)
            b = self.expr(proc, loops, depth - 1)
            return Expr(a.w + b.w + ["%s/plain" % op], "(%s %s %s)" % (a.c, c, b.c))
        if r < 0.6:
            op = self.rnd.choice(["div", "rem"])
            b = self.divisor(proc, loops, depth - 1)
            return Expr(a.w + b.w + ["%s/plain" % op],
                        "(%s %s %s)" % (a.c, "/" if op == "div" else "%", b.c))
        if r < 0.72:
            op, c = self.rnd.choice(RELATIONS)
            b = self.expr(proc, loops, depth - 1)
            return Expr(a.w + b.w + ["%s/plain" % op, "cvt/convert word=4 byte=5"],
                        "(%s %s %s)" % (a.c, c, b.c))
        if r < 0.8:
            n = self.rnd.randint(0, 31)
            if self.rnd.random() < 0.5:
                return Expr(a.w + ["const/value v1=%d dtype=5 size=4" % n, "op48/plain"],
                            "(int)((unsigned)%s << %d)" % (a.c, n))
            return Expr(a.w + ["const/value v1=%d dtype=5 size=4" % n, "op49/plain"],
                        "(%s >> %d)" % (a.c, n))
        if r < 0.87:
            if self.rnd.random() < 0.5:
                return Expr(a.w + ["neg/plain"], "(int)(0u - (unsigned)%s)" % a.c)
            return Expr(a.w + ["compl/plain"], "(~%s)" % a.c)
        if r < 0.93:
            # mix(a, b): a pure routine of the driver; arguments pushed last first.
            b = self.expr(proc, loops, depth - 1)
            return Expr(b.w + a.w + ["call/call callee=$mix args=2"], "mix(%s, %s)" % (a.c, b.c))
        b = self.expr(proc, loops, depth - 1)
        return Expr(a.w + b.w + ["add/plain"], "(int)((unsigned)%s + (unsigned)%s)" % (a.c, b.c))

    def cond(self, proc, loops):
        a = self.expr(proc, loops, 2)
        b = self.expr(proc, loops, 1) if self.rnd.random() < 0.6 else self.leaf(proc, loops)
        op, c = self.rnd.choice(RELATIONS)
        return a.w + b.w + ["%s/plain" % op], "%s %s %s" % (a.c, c, b.c)

    # ---- statements --------------------------------------------------------
    def emit(self, proc, w, c, indent):
        proc.w += w
        if c is not None:
            proc.c.append("  " * indent + c)

    def store(self, proc, name, e, indent):
        self.emit(proc, e.w + ["store/sym sym=%s" % self.wsym(proc, name)],
                  "%s = %s;" % (self.cname(name), e.c), indent)

    def callable_from(self, proc, in_loop):
        index = int(proc.name[1:])
        return [p for p in self.procs[:index] if not (in_loop and p.has_loops)]

    def call_stmt(self, proc, loops, indent):
        callees = self.callable_from(proc, bool(loops))
        if not callees:
            return False
        callee = self.rnd.choice(callees)
        args = [self.expr(proc, loops, 1) for _ in callee.params]
        w = []
        for a in reversed(args):
            w += a.w
        w.append("call/call callee=$%s args=%d" % (callee.name, len(args)))
        call_c = "%s(%s)" % (callee.name, ", ".join(a.c for a in args))
        if self.rnd.random() < 0.3:
            self.emit(proc, w + ["eval/plain"], "%s;" % call_c, indent)
        else:
            target = self.rnd.choice(proc.locals + GLOBALS)
            self.emit(proc, w + ["store/sym sym=%s" % self.wsym(proc, target)],
                      "%s = %s;" % (self.cname(target), call_c), indent)
        return True

    def statement(self, proc, loops, depth, indent, exits):
        # A statement left out (to narrow a failure down) still draws its numbers.
        number = self.count
        self.count += 1
        w, c = len(proc.w), len(proc.c)
        self.one_statement(proc, loops, depth, indent, exits)
        if number in self.skip:
            del proc.w[w:]
            del proc.c[c:]

    def one_statement(self, proc, loops, depth, indent, exits):
        r = self.rnd.random()
        if r < 0.28:
            target = self.rnd.choice(proc.locals + GLOBALS)
            self.store(proc, target, self.expr(proc, loops, 3), indent)
        elif r < 0.42:
            array = self.rnd.choice(ARRAYS)
            index = self.index(proc, loops)
            value = self.expr(proc, loops, 2)
            self.emit(proc, self.element_address(proc, array, index) + value.w +
                      ["istore/typed dtype=5"],
                      "%s[%s] = %s;" % (self.cname(array), index.c, value.c), indent)
        elif r < 0.55 and depth > 0:
            self.if_stmt(proc, loops, depth, indent, exits)
        elif r < 0.72 and depth > 0 and len(loops) < 2:
            self.loop(proc, loops, depth, indent)
        elif r < 0.8 and depth > 0:
            self.select(proc, loops, depth, indent, exits)
        elif r < 0.88:
            if not self.call_stmt(proc, loops, indent):
                self.store(proc, self.rnd.choice(proc.locals), self.expr(proc, loops, 2), indent)
        elif r < 0.94 and exits:
            # Leave the innermost loop, or return from the procedure.
            w, c = self.cond(proc, loops)
            if self.rnd.random() < 0.7:
                self.emit(proc, w + ["jt/jump v1=%d" % exits[-1]], "if (%s) break;" % c, indent)
            else:
                lab = self.new_label()
                value = self.expr(proc, loops, 1)
                self.emit(proc, w + ["jf/jump v1=%d" % lab] + value.w +
                          ["callval/value dtype=5 size=4", "ret/plain",
                           "label/labelref label=%d" % lab],
                          "if (%s) return %s;" % (c, value.c), indent)
        else:
            target = self.rnd.choice(GLOBALS)
            e = self.expr(proc, loops, 1)
            self.store(proc, target, Expr(self.var(proc, target).w + e.w + ["xor/plain"],
                                          "(%s ^ %s)" % (self.cname(target), e.c)), indent)

    def block(self, proc, loops, depth, indent, exits, count):
        for _ in range(count):
            self.statement(proc, loops, depth, indent, exits)

    def if_stmt(self, proc, loops, depth, indent, exits):
        w, c = self.cond(proc, loops)
        other = self.new_label()
        self.emit(proc, w + ["jf/jump v1=%d" % other], "if (%s) {" % c, indent)
        self.block(proc, loops, depth - 1, indent + 1, exits, self.rnd.randint(1, 3))
        if self.rnd.random() < 0.5:
            end = self.new_label()
            self.emit(proc, ["jmp/jump v1=%d" % end, "label/labelref label=%d" % other],
                      "} else {", indent)
            self.block(proc, loops, depth - 1, indent + 1, exits, self.rnd.randint(1, 3))
            self.emit(proc, ["label/labelref label=%d" % end], "}", indent)
        else:
            self.emit(proc, ["label/labelref label=%d" % other], "}", indent)

    def loop(self, proc, loops, depth, indent):
        proc.has_loops = True
        lv = "i%d" % len(proc.loop_vars)
        proc.loop_vars.append(lv)
        # The bound: a constant, or an expression of at most 16 (re-read each trip).
        if self.rnd.random() < 0.5:
            bound = const(self.rnd.randint(0, ARRAY_LEN))
        else:
            e = self.expr(proc, loops, 1)
            bound = Expr(e.w + ["const/value v1=15 dtype=5 size=4", "and/plain"],
                         "(%s & 15)" % e.c)
        step = self.rnd.choice([1, 1, 1, 2, 3])
        start = self.rnd.choice([0, 0, 1])
        body, test, out = self.new_label(), self.new_label(), self.new_label()
        top_tested = self.rnd.random() < 0.7
        lw = "$%s_%s" % (proc.name, lv)
        init = ["const/value v1=%d dtype=5 size=4" % start, "store/sym sym=%s" % lw]
        cond_w = ["load/sym sym=%s" % lw] + bound.w + ["op22/plain"]
        if top_tested:
            self.emit(proc, init + ["jmp/jump v1=%d" % test, "label/labelref label=%d" % body],
                      "for (%s = %d; %s < %s; %s += %d) {" % (lv, start, lv, bound.c, lv, step),
                      indent)
        else:
            # At least one trip: a bottom-tested loop.
            self.emit(proc, init + ["label/labelref label=%d" % body],
                      "%s = %d;\n%sdo {" % (lv, start, "  " * indent), indent)
        self.block(proc, loops + [lv], depth - 1, indent + 1, [out],
                   self.rnd.randint(1, 4))
        incr = ["load/sym sym=%s" % lw, "const/value v1=%d dtype=5 size=4" % step, "add/plain",
                "store/sym sym=%s" % lw]
        if top_tested:
            self.emit(proc, incr + ["label/labelref label=%d" % test] + cond_w +
                      ["jt/jump v1=%d" % body, "label/labelref label=%d" % out], "}", indent)
        else:
            self.emit(proc, incr + cond_w + ["jt/jump v1=%d" % body,
                                             "label/labelref label=%d" % out],
                      "  %s += %d;\n%s} while (%s < %s);" % (lv, step, "  " * indent, lv,
                                                            bound.c), indent)

    def select(self, proc, loops, depth, indent, exits):
        e = self.expr(proc, loops, 2)
        sel = Expr(e.w + ["const/value v1=7 dtype=5 size=4", "and/plain"], "(%s & 7)" % e.c)
        self.emit(proc, sel.w + ["select/plain"], "switch (%s) {" % sel.c, indent)
        values = list(range(8))
        self.rnd.shuffle(values)
        nalt = self.rnd.randint(1, 3)
        for k in range(nalt):
            cases = []
            if k == nalt - 1 and self.rnd.random() < 0.4:
                cases.append("otherwise")
            elif self.rnd.random() < 0.3 and any(v + 1 in values for v in values):
                # a range lo..lo+1 of two free values.
                lo = self.rnd.choice([v for v in values if v + 1 in values])
                values.remove(lo)
                values.remove(lo + 1)
                cases.append((lo, lo + 1))
            else:
                cases.append(values.pop())
            w = []
            clines = []
            for case in cases:
                if case == "otherwise":
                    w.append("case/value dtype=1 size=4")
                    clines.append("default:")
                elif isinstance(case, tuple):
                    w.append("case/value v1=%d v2=%d dtype=3 size=4" % case)
                    clines.append("case %d ... %d:" % case)
                else:
                    w.append("case/value v1=%d dtype=2 size=4" % case)
                    clines.append("case %d:" % case)
            self.emit(proc, w, " ".join(clines) + " {", indent)
            # No break out of a select: its alternatives end at op91.
            self.block(proc, loops, depth - 1, indent + 1, [], self.rnd.randint(1, 2))
            self.emit(proc, ["op91/plain"], "} break;", indent)
        self.emit(proc, ["endselect/plain"], "}", indent)

    def make_proc(self, index):
        proc = Proc(index, self.rnd.randint(0, 3), self.rnd.randint(2, 4))
        self.procs.append(proc)
        # Each local starts from the parameters, the globals and the locals before it.
        all_locals, proc.locals = proc.locals, []
        for v in all_locals:
            e = self.expr(proc, [], 2)
            proc.locals.append(v)
            self.store(proc, v, e, 1)
        self.block(proc, [], 3, 1, [], self.rnd.randint(3, 8))
        result = self.expr(proc, [], 3)
        self.emit(proc, result.w + ["callval/value dtype=5 size=4", "ret/plain"],
                  "return %s;" % result.c, 1)

    # ---- output ------------------------------------------------------------
    def unit(self, level):
        out = ["options lang=5 level=%d" % level, "type type=&t4 size=4 dtype=5"]
        for p in self.procs:
            out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p.name, p.name))
            for a in p.params:
                out.append('declare sym=$%s_%s class=2 dtype=5 size=4 owner=$%s name="%s"' %
                           (p.name, a, p.name, a))
            for v in p.locals + p.loop_vars:
                out.append('declare sym=$%s_%s class=1 dtype=5 size=4 align=4 owner=$%s '
                           'name="%s"' % (p.name, v, p.name, v))
        out.append('declare sym=$mix class=11 dtype=14 name="mix"')
        for g in GLOBALS:
            out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (g, g))
        for a in ARRAYS:
            out.append('declare sym=$%s class=6 dtype=13 size=%d align=4 name="%s"' %
                       (a, 4 * ARRAY_LEN, a))
        for p in self.procs:
            out.append("entry sym=$%s linkage=31 type=&t4" % p.name)
        out.append("entry sym=$mix linkage=31 type=&t4")
        out.append("file w")
        for p in self.procs:
            out.append("entry/sym sym=$%s" % p.name)
            out += ["parm/sym sym=$%s_%s" % (p.name, a) for a in p.params]
            out += p.w
            out.append("exit/plain")
        return "\n".join(out) + "\n"

    def twin(self):
        top = self.procs[-1]
        out = ["#include <stdio.h>", "#include <string.h>", ""]
        out.append("int %s;" % ", ".join(GLOBALS))
        out.append("int %s;" % ", ".join("%s[%d]" % (a, ARRAY_LEN) for a in ARRAYS))
        out.append("static int %s;" % ", ".join("t_" + g for g in GLOBALS))
        out.append("static int %s;" % ", ".join("t_%s[%d]" % (a, ARRAY_LEN) for a in ARRAYS))
        out.append("int mix(int a, int b) { return (int)((unsigned)a * 31u) ^ (b >> 3); }")
        for p in self.procs:
            out.append("int %s(%s);" % (p.name, ", ".join("int" for _ in p.params) or "void"))
        for p in self.procs:
            out.append("static int t_%s(%s) {" % (
                p.name, ", ".join("int " + a for a in p.params) or "void"))
            out.append("  int %s;" % ", ".join(p.locals + p.loop_vars))
            body = "\n".join(p.c)
            for q in self.procs:
                body = body.replace("%s(" % q.name, "t_%s(" % q.name)
            out.append(body.replace("t_t_", "t_"))
            out.append("}")
        args = ", ".join("x + %d" % (3 * k) for k in range(len(top.params)))
        out.append("""
static unsigned seedv;
static int next(void) { seedv = seedv * 1103515245u + 12345u; return (int)seedv; }
static void fill(int x, int *g[], int *a[]) {
  seedv = (unsigned)x;
  for (int j = 0; j < %d; ++j) *g[j] = next() %% 1000;
  for (int j = 0; j < %d; ++j)
    for (int e = 0; e < %d; ++e) a[j][e] = next() %% 50;
}
int main(void) {
  static const int inputs[] = {%s};
  int *w_globals[] = {%s}, *t_globals[] = {%s};
  int *w_arrays[] = {%s}, *t_arrays[] = {%s};
  int bad = 0;
  for (unsigned k = 0; k < sizeof inputs / sizeof inputs[0]; ++k) {
    int x = inputs[k];
    fill(x, w_globals, w_arrays);
    int got = %s(%s);
    fill(x, t_globals, t_arrays);
    int want = t_%s(%s);
    printf("%%d: %%d", x, got);
    for (int j = 0; j < %d; ++j) printf(" %%d", *w_globals[j]);
    printf("\\n");
    if (got != want) { printf("MISMATCH result: C gives %%d\\n", want); bad = 1; }
%s
  }
  return bad;
}""" % (len(GLOBALS), len(ARRAYS), ARRAY_LEN,
        ", ".join(str(v) if v != -2147483648 else "-2147483647 - 1" for v in INPUTS),
        ", ".join("&" + g for g in GLOBALS), ", ".join("&t_" + g for g in GLOBALS),
        ", ".join(ARRAYS), ", ".join("t_" + a for a in ARRAYS),
        top.name, args, top.name, args,
        len(GLOBALS),
        "\n".join(["    if (%s != t_%s) { printf(\"MISMATCH %s: %%d, C gives %%d\\n\", %s, t_%s); "
                   "bad = 1; }" % (g, g, g, g, g) for g in GLOBALS] +
                  ["    for (int j = 0; j < %d; ++j) if (%s[j] != t_%s[j]) { printf(\"MISMATCH "
                   "%s[%%d]: %%d, C gives %%d\\n\", j, %s[j], t_%s[j]); bad = 1; }" %
                   (ARRAY_LEN, a, a, a, a, a) for a in ARRAYS])))
        return "\n".join(out) + "\n"


def run(cmd, cwd, timeout=60):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        return 124, "timed out"
    return p.returncode, p.stdout.decode(errors="replace")


def compile_command(bin_dir, command):
    """COMMAND through the build's compile cache (cg_cc_cache) when the tests
    name one: the code generator's sweeps compile these twins alike."""
    cache = os.environ.get("ORX_CC_CACHE")
    return [os.path.join(bin_dir, "cg_cc_cache"), cache] + command if cache else command


def run_seed(seed, bin_dir, work, levels, skip=()):
    """Empty on success, else what failed."""
    d = os.path.join(work, "s%d" % seed)
    os.makedirs(d, exist_ok=True)
    g = Generator(seed, skip)
    with open(os.path.join(d, "main.c"), "w") as f:
        f.write(g.twin())
    rc, out = run(compile_command(bin_dir, ["gcc", "-m32", "-O0", "-w", "-c", "main.c", "-o",
                                            "main.o"]), d)
    if rc:
        return "twin does not compile: " + out
    for level in levels:
        with open(os.path.join(d, "u%d.txt" % level), "w") as f:
            f.write(g.unit(level))
        unit = "u%d" % level
        steps = [
            ([os.path.join(bin_dir, "wcasm"), unit + ".txt", unit], "wcasm"),
            ([os.path.join(bin_dir, "backend"), "-F", unit, "-S", unit + ".pli", "-T", "S", "-I",
              str(level - 1), "-O", unit + ".o"], "backend"),
            (["gcc", "-m32", "-no-pie", "-fuse-ld=gold", "-Wl,-z,noexecstack", "-o",
              "t%d" % level, "main.o", unit + ".o"], "link"),
        ]
        for cmd, what in steps:
            rc, out = run(cmd, d)
            if rc:
                return "level %d: %s exit %d: %s" % (level, what, rc, out[-2000:])
        rc, out = run(["qemu-i386", "./t%d" % level], d)
        if rc or "MISMATCH" in out or not out:
            return "level %d: program exit %d:\n%s" % (level, rc, out[-2000:])
    return ""


def main(argv):
    run_all = "--all" in argv
    argv = [a for a in argv if a != "--all"]
    if len(argv) == 3 and argv[0] == "unit":
        sys.stdout.write(Generator(int(argv[1]), ()).unit(int(argv[2])))
        return 0
    if len(argv) == 2 and argv[0] == "twin":
        sys.stdout.write(Generator(int(argv[1]), ()).twin())
        return 0
    if len(argv) == 5 and argv[0] == "batch":
        level = int(argv[4])
        gen_batch.write_seeds(argv[1], int(argv[2]), int(argv[3]),
                              lambda seed: Generator(seed, ()).unit(level),
                              lambda seed: Generator(seed, ()).twin())
        return 0
    if len(argv) >= 5 and argv[0] == "run":
        # The tools run in each seed's folder: BIN as given from here.
        # Each run in a folder of its own inside WORK: two runs never share a seed's.
        bin_dir = os.path.abspath(argv[1])
        os.makedirs(argv[2], exist_ok=True)
        work = tempfile.mkdtemp(prefix="run-", dir=argv[2])
        levels = [int(a) for a in argv[5:]] or [1, 2, 3]
        failed = 0
        for seed in range(int(argv[3]), int(argv[4]) + 1):
            if seed in KNOWN_FAULTS and not run_all:
                print("seed %d left out: %s" % (seed, KNOWN_FAULTS[seed]))
                continue
            why = run_seed(seed, bin_dir, work, levels, ())
            if why:
                print("seed %d FAILED %s" % (seed, why))
                failed += 1
            else:
                shutil.rmtree(os.path.join(work, "s%d" % seed), ignore_errors=True)
        print("%d of %d seeds failed" % (failed, int(argv[4]) - int(argv[3]) + 1))
        if failed:
            print("the failed seeds' files are in %s" % work)
            return 1
        shutil.rmtree(work, ignore_errors=True)
        return 0
    if len(argv) == 5 and argv[0] == "reduce":
        # Leaves out every statement whose absence keeps the seed failing.
        bin_dir, work, seed, level = os.path.abspath(argv[1]), argv[2], int(argv[3]), int(argv[4])
        skip = set()
        total = Generator(seed, ()).count
        for number in range(total):
            if run_seed(seed, bin_dir, work, [level], skip | {number}):
                skip.add(number)
        g = Generator(seed, skip)
        sys.stdout.write(g.twin())
        print("/* statements left out: %s */" % sorted(skip))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
