#!/usr/bin/python3
"""Loops whose variables are not plain 4-byte locals: signed and unsigned
1- and 2-byte counters and sums; globals (which stay in memory) read and
written in loops beside register variables, with and without calls that
read or write them and stores through pointers, and in a loop left by a
return; locals whose address is taken before the loop, read through the
pointer after it or by a call in it; pointer walks; nested loops sharing a
variable and sibling loops. With --twin: the same procedures in C and the
comparison of results, arr and every global."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import k, ld, st  # noqa: E402

PROCS = []
CALLEES = ("mix", "peek", "poke", "setp", "readp", "bump")
GLOBALS = ["g1", "g2", "g3", "g4", "g5", "g6"]
# A global byte and a global halfword: (name, data type, size, C type).
NARROW_GLOBALS = [("gc", 5, 1, "signed char"), ("gw", 6, 2, "unsigned short")]


def proc(name, params, local_names, w, c):
    PROCS.append((name, params, local_names, w, c))


def gl(v):
    return "load/sym sym=$%s" % v


def gs(v):
    return "store/sym sym=$%s" % v


def cvt(size, dtype=5):
    return "cvt/convert word=%d byte=%d" % (size, dtype)


def label(n):
    return "label/labelref label=%d" % n


def ret(p, v):
    return [ld(p, v), "callval/value dtype=5 size=4", "ret/plain"]


def bump(p, v, by=1):
    return [ld(p, v), k(by), "add/plain", st(p, v)]


def narrow_bump(load, store, size, dtype, by):
    """v = (narrow)(v + by) for a variable of SIZE bytes."""
    return [load, cvt(4, dtype), k(by), "add/plain", cvt(size, dtype), store]


def until(p, v, bound, top):
    return [ld(p, v), ld(p, bound), "op22/plain", "jt/jump v1=%d" % top]


# Signed byte and halfword: s += c * 3; c += a.
P = "chars"
proc(P, ["a", "n"], [("c", 5, 1), ("s", 5, 2), "i"],
     [k(0), cvt(1), st(P, "c"), k(0), cvt(2), st(P, "s"), k(0), st(P, "i"), label(1),
      ld(P, "s"), cvt(4), ld(P, "c"), cvt(4), k(3), "mul/plain", "add/plain", cvt(2),
      st(P, "s"), ld(P, "c"), cvt(4), ld(P, "a"), "add/plain", cvt(1), st(P, "c")] +
     bump(P, "i") + until(P, "i", "n", 1) +
     [ld(P, "s"), cvt(4), ld(P, "c"), cvt(4), "add/plain", "callval/value dtype=5 size=4",
      "ret/plain"],
     """  signed char c = 0;
  short s = 0;
  int i = 0;
  do {
    s = (short)(s + c * 3);
    c = (signed char)(c + a);
    i++;
  } while (i < n);
  return s + c;""")

# Unsigned byte and halfword.
P = "uchars"
proc(P, ["a", "n"], [("u", 6, 1), ("w", 6, 2), "i"],
     [ld(P, "a"), cvt(1, 6), st(P, "u"), k(1), cvt(2, 6), st(P, "w"), k(0), st(P, "i"),
      label(2),
      ld(P, "w"), cvt(4, 6), ld(P, "u"), cvt(4, 6), "add/plain", ld(P, "w"), cvt(4, 6),
      "add/plain", cvt(2, 6), st(P, "w")] +
     narrow_bump(ld(P, "u"), st(P, "u"), 1, 6, 7) + bump(P, "i") + until(P, "i", "n", 2) +
     [ld(P, "w"), cvt(4, 6), k(256), "mul/plain", ld(P, "u"), cvt(4, 6), "add/plain",
      "callval/value dtype=5 size=4", "ret/plain"],
     """  unsigned char u = (unsigned char)a;
  unsigned short w = 1;
  int i = 0;
  do {
    w = (unsigned short)(w + u + w);
    u = (unsigned char)(u + 7);
    i++;
  } while (i < n);
  return w * 256 + u;""")

# A byte counter is the loop's variable; a halfword counts down beside it.
P = "bytecount"
proc(P, ["a", "n"], [("b", 5, 1), ("h", 5, 2), "s"],
     [k(0), cvt(1), st(P, "b"), k(1000), cvt(2), st(P, "h"), k(0), st(P, "s"), label(3),
      ld(P, "s"), ld(P, "b"), cvt(4), ld(P, "a"), "xor/plain", "add/plain", ld(P, "h"), cvt(4),
      "add/plain", st(P, "s")] +
     narrow_bump(ld(P, "h"), st(P, "h"), 2, 5, -3) + narrow_bump(ld(P, "b"), st(P, "b"), 1, 5, 1) +
     [ld(P, "b"), cvt(4), ld(P, "n"), k(63), "and/plain", "op22/plain", "jt/jump v1=3"] +
     [ld(P, "s"), ld(P, "h"), cvt(4), "add/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  signed char b = 0;
  short h = 1000;
  int s = 0;
  do {
    s = (int)((unsigned)s + (unsigned)(b ^ a) + (unsigned)h);
    h = (short)(h - 3);
    b = (signed char)(b + 1);
  } while (b < (n & 63));
  return (int)((unsigned)s + (unsigned)h);""")

# Globals written in a loop without calls; read from memory behind it.
P = "gsum"
proc(P, ["a", "n"], ["i"],
     [ld(P, "a"), gs("g1"), k(0), st(P, "i"), label(4),
      gl("g1"), ld(P, "i"), "add/plain", gl("g2"), "xor/plain", gs("g1")] +
     bump(P, "i") + until(P, "i", "n", 4) +
     [gl("g1"), ld(P, "i"), "xor/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  t_g1 = a;
  int i = 0;
  do {
    t_g1 = (int)((unsigned)t_g1 + (unsigned)i) ^ t_g2;
    i++;
  } while (i < n);
  return t_g1 ^ i;""")

# Narrow globals in a loop without calls.
P = "gnarrow"
proc(P, ["a", "n"], ["i"],
     [k(0), st(P, "i"), label(5)] +
     narrow_bump(gl("gc"), gs("gc"), 1, 5, 3) +
     [gl("gw"), cvt(4, 6), gl("gc"), cvt(4, 5), "add/plain", cvt(2, 6), gs("gw")] +
     bump(P, "i") + until(P, "i", "n", 5) +
     [gl("gw"), cvt(4, 6), gl("gc"), cvt(4, 5), "xor/plain", "callval/value dtype=5 size=4",
      "ret/plain"],
     """  int i = 0;
  do {
    t_gc = (signed char)(t_gc + 3);
    t_gw = (unsigned short)(t_gw + t_gc);
    i++;
  } while (i < n);
  return t_gw ^ t_gc;""")

# A call in the loop reads the global the loop writes.
P = "gpeek"
proc(P, ["a", "n"], ["i", "s"],
     [ld(P, "a"), gs("g3"), k(0), st(P, "i"), k(0), st(P, "s"), label(6),
      gl("g3"), ld(P, "i"), "add/plain", gs("g3"),
      ld(P, "s"), "call/call callee=$peek args=0", "add/plain", st(P, "s")] +
     bump(P, "i") + until(P, "i", "n", 6) + ret(P, "s"),
     """  t_g3 = a;
  int i = 0, s = 0;
  do {
    t_g3 = (int)((unsigned)t_g3 + (unsigned)i);
    s = (int)((unsigned)s + (unsigned)t_peek());
    i++;
  } while (i < n);
  return s;""")

# A call in the loop writes the global the loop reads.
P = "gpoke"
proc(P, ["a", "n"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), label(7),
      ld(P, "s"), gl("g4"), "add/plain", st(P, "s"),
      ld(P, "i"), ld(P, "a"), "add/plain", "call/call callee=$poke args=1", "eval/plain"] +
     bump(P, "i") + until(P, "i", "n", 7) + ret(P, "s"),
     """  int i = 0, s = 0;
  do {
    s = (int)((unsigned)s + (unsigned)t_g4);
    t_poke(i + a);
    i++;
  } while (i < n);
  return s;""")

# A store through the array beside a global the loop writes.
P = "gstore"
proc(P, ["a", "n"], ["i"],
     [k(0), gs("g5"), k(0), st(P, "i"), label(8),
      "addr/sym sym=$arr", ld(P, "i"), ld(P, "a"), "add/plain", k(63), "and/plain", k(4),
      "mul/plain", "aadd/plain", gl("g5"), "istore/typed dtype=5",
      gl("g5"), k(3), "add/plain", gs("g5")] +
     bump(P, "i") + until(P, "i", "n", 8) +
     [gl("g5"), "callval/value dtype=5 size=4", "ret/plain"],
     """  t_g5 = 0;
  int i = 0;
  do {
    t_arr[(i + a) & 63] = t_g5;
    t_g5 += 3;
    i++;
  } while (i < n);
  return t_g5;""")

# A global written in a loop left by a return.
P = "gleave"
proc(P, ["a", "n"], ["i"],
     [k(0), gs("g6"), k(0), st(P, "i"), label(9),
      gl("g6"), ld(P, "i"), "add/plain", gs("g6"),
      gl("g6"), ld(P, "a"), "op20/plain", "jf/jump v1=10"] + ret(P, "i") +
     [label(10)] + bump(P, "i") + until(P, "i", "n", 9) +
     [k(-1), "callval/value dtype=5 size=4", "ret/plain"],
     """  t_g6 = 0;
  int i = 0;
  do {
    t_g6 = (int)((unsigned)t_g6 + (unsigned)i);
    if (t_g6 > a) return i;
    i++;
  } while (i < n);
  return -1;""")

# A pointer walks the array.
P = "walk"
proc(P, ["a", "n"], ["p", "i", "s"],
     ["addr/sym sym=$arr", st(P, "p"), k(0), st(P, "i"), ld(P, "a"), st(P, "s"), label(11),
      ld(P, "s"), ld(P, "p"), "iload/typed dtype=5", "add/plain", st(P, "s"),
      ld(P, "p"), k(4), "add/plain", st(P, "p")] +
     bump(P, "i") +
     [ld(P, "i"), ld(P, "n"), k(63), "and/plain", "op22/plain", "jt/jump v1=11"] + ret(P, "s"),
     """  int *p = t_arr;
  int i = 0, s = a;
  do {
    s = (int)((unsigned)s + (unsigned)*p);
    p = p + 1;
    i++;
  } while (i < (n & 63));
  return s;""")

# x's address is taken before the loop; the loop reaches no memory, so x may
# live in a register there; read through the pointer after the loop.
P = "exposed"
proc(P, ["a", "n"], ["x", "i"],
     [ld(P, "a"), st(P, "x"), "addr/sym sym=$%s_x" % P, "call/call callee=$setp args=1",
      "eval/plain", k(0), st(P, "i"), label(18),
      ld(P, "x"), ld(P, "i"), "add/plain", k(3), "xor/plain", st(P, "x")] +
     bump(P, "i") + until(P, "i", "n", 18) +
     ["call/call callee=$readp args=0", ld(P, "x"), "add/plain",
      "callval/value dtype=5 size=4", "ret/plain"],
     """  int x = a, i = 0;
  setp(&x);
  do {
    x = ((int)((unsigned)x + (unsigned)i)) ^ 3;
    i++;
  } while (i < n);
  return (int)((unsigned)readp() + (unsigned)x);""")

# A call in the loop reads x through the pointer.
P = "exposedcall"
proc(P, ["a", "n"], ["x", "i", "s"],
     [ld(P, "a"), st(P, "x"), "addr/sym sym=$%s_x" % P, "call/call callee=$setp args=1",
      "eval/plain", k(0), st(P, "i"), k(0), st(P, "s"), label(19),
      ld(P, "x"), ld(P, "i"), "add/plain", st(P, "x"),
      ld(P, "s"), "call/call callee=$readp args=0", "xor/plain", st(P, "s")] +
     bump(P, "i") + until(P, "i", "n", 19) +
     [ld(P, "s"), ld(P, "x"), "add/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  int x = a, i = 0, s = 0;
  setp(&x);
  do {
    x = (int)((unsigned)x + (unsigned)i);
    s ^= readp();
    i++;
  } while (i < n);
  return (int)((unsigned)s + (unsigned)x);""")

def slot(p, v, index_records):
    """v = &arr[index & 63]."""
    return ["addr/sym sym=$arr"] + index_records + [k(63), "and/plain", k(4), "mul/plain",
                                                    "aadd/plain", st(p, v)]


def through(p, v):
    return [ld(p, v), "iload/typed dtype=5"]


def store_through(p, v, value):
    return [ld(p, v)] + value + ["istore/typed dtype=5"]


# *q += i through a pointer the loop does not change: the location may live
# in a register for the loop.
P = "counter"
proc(P, ["a", "n"], ["q", "i"],
     slot(P, "q", [ld(P, "a")]) + [k(0), st(P, "i"), label(20)] +
     store_through(P, "q", through(P, "q") + [ld(P, "i"), "add/plain"]) +
     bump(P, "i") + until(P, "i", "n", 20) + through(P, "q") +
     ["callval/value dtype=5 size=4", "ret/plain"],
     """  int *q = &t_arr[a & 63];
  int i = 0;
  do {
    *q = (int)((unsigned)*q + (unsigned)i);
    i++;
  } while (i < n);
  return *q;""")

# Two pointers that may name the same element.
P = "twoptr"
proc(P, ["a", "n"], ["q", "r", "i"],
     slot(P, "q", [ld(P, "a")]) + slot(P, "r", [ld(P, "n")]) + [k(0), st(P, "i"), label(21)] +
     store_through(P, "q", through(P, "q") + [ld(P, "i"), "add/plain"]) +
     store_through(P, "r", through(P, "r") + [ld(P, "i"), k(5), "mul/plain", "xor/plain"]) +
     bump(P, "i") + until(P, "i", "n", 21) + through(P, "q") + through(P, "r") +
     ["add/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  int *q = &t_arr[a & 63], *r = &t_arr[n & 63];
  int i = 0;
  do {
    *q = (int)((unsigned)*q + (unsigned)i);
    *r ^= i * 5;
    i++;
  } while (i < n);
  return (int)((unsigned)*q + (unsigned)*r);""")

# A call in the loop writes the array.
P = "ptrcall"
proc(P, ["a", "n"], ["q", "i"],
     slot(P, "q", [ld(P, "a")]) + [k(0), st(P, "i"), label(22)] +
     store_through(P, "q", through(P, "q") + [ld(P, "i"), "add/plain"]) +
     [ld(P, "i"), "call/call callee=$bump args=1", "eval/plain"] +
     bump(P, "i") + until(P, "i", "n", 22) + through(P, "q") +
     ["callval/value dtype=5 size=4", "ret/plain"],
     """  int *q = &t_arr[a & 63];
  int i = 0;
  do {
    *q = (int)((unsigned)*q + (unsigned)i);
    t_bump(i);
    i++;
  } while (i < n);
  return *q;""")

# The location is written only on some trips, behind a branch.
P = "ptrbranch"
proc(P, ["a", "n"], ["q", "i"],
     slot(P, "q", [ld(P, "a")]) + [k(0), st(P, "i"), label(23),
                                   ld(P, "i"), k(1), "and/plain", k(0), "op18/plain",
                                   "jt/jump v1=24"] +
     store_through(P, "q", through(P, "q") + [ld(P, "i"), "add/plain"]) +
     [label(24)] + bump(P, "i") + until(P, "i", "n", 23) + through(P, "q") +
     ["callval/value dtype=5 size=4", "ret/plain"],
     """  int *q = &t_arr[a & 63];
  int i = 0;
  do {
    if ((i & 1) != 0)
      *q = (int)((unsigned)*q + (unsigned)i);
    i++;
  } while (i < n);
  return *q;""")

# The inner loop keeps the halfword sum in a register; the outer loop keeps
# it in the same one.
P = "nest"
proc(P, ["n", "m"], ["i", "j", ("s", 5, 2)],
     [k(0), st(P, "i"), k(0), cvt(2), st(P, "s"), label(12), k(0), st(P, "j"), label(13),
      ld(P, "s"), cvt(4), ld(P, "i"), ld(P, "j"), "xor/plain", "add/plain", cvt(2), st(P, "s")] +
     bump(P, "j") + until(P, "j", "m", 13) +
     [ld(P, "s"), cvt(4), ld(P, "j"), "add/plain", cvt(2), st(P, "s")] +
     bump(P, "i") + until(P, "i", "n", 12) +
     [ld(P, "s"), cvt(4), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, j;
  short s = 0;
  do {
    j = 0;
    do {
      s = (short)(s + (i ^ j));
      j++;
    } while (j < m);
    s = (short)(s + j);
    i++;
  } while (i < n);
  return s;""")

# Two loops in one outer loop share the sum; the second also counts down.
P = "siblings"
proc(P, ["n", "m"], ["i", "j", "s", "t"],
     [k(0), st(P, "i"), k(0), st(P, "s"), k(0), st(P, "t"), label(14),
      k(0), st(P, "j"), label(15),
      ld(P, "s"), ld(P, "j"), "add/plain", st(P, "s")] +
     bump(P, "j") + until(P, "j", "m", 15) +
     [ld(P, "m"), st(P, "j"), label(16),
      ld(P, "s"), ld(P, "j"), "xor/plain", st(P, "s"), ld(P, "t"), k(1), "add/plain", st(P, "t")] +
     bump(P, "j", -1) + [ld(P, "j"), k(0), "op20/plain", "jt/jump v1=16"] +
     bump(P, "i") + until(P, "i", "n", 14) +
     [ld(P, "s"), ld(P, "t"), k(7), "mul/plain", "add/plain", "callval/value dtype=5 size=4",
      "ret/plain"],
     """  int i = 0, j, s = 0, t = 0;
  do {
    j = 0;
    do {
      s = (int)((unsigned)s + (unsigned)j);
      j++;
    } while (j < m);
    j = m;
    do {
      s ^= j;
      t++;
      j--;
    } while (j > 0);
    i++;
  } while (i < n);
  return (int)((unsigned)s + (unsigned)t * 7u);""")


def unit(level):
    out = ["options lang=5 level=%d" % level, "type type=&t4 size=4 dtype=5"]
    for name, params, local_names, _, _ in PROCS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        for p in params:
            out.append('declare sym=$%s_%s class=2 dtype=5 size=4 owner=$%s name="%s"' %
                       (name, p, name, p))
        for v in local_names:
            v, dtype, size = (v, 5, 4) if isinstance(v, str) else v
            out.append('declare sym=$%s_%s class=1 dtype=%d size=%d align=%d owner=$%s name="%s"'
                       % (name, v, dtype, size, size, name, v))
    for callee in CALLEES:
        out.append('declare sym=$%s class=11 dtype=14 name="%s"' % (callee, callee))
    out.append('declare sym=$arr class=6 dtype=13 size=256 align=4 name="arr"')
    for g in GLOBALS:
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (g, g))
    for g, dtype, size, _ in NARROW_GLOBALS:
        out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
                   (g, dtype, size, size, g))
    for name, _, _, _, _ in PROCS:
        out.append("entry sym=$%s linkage=31 type=&t4" % name)
    for callee in CALLEES:
        out.append("entry sym=$%s linkage=31 type=&t4" % callee)
    out.append("file w")
    for name, params, _, w, _ in PROCS:
        out.append("entry/sym sym=$%s" % name)
        out += ["parm/sym sym=$%s_%s" % (name, p) for p in params]
        out += w
        out.append("exit/plain")
    return "\n".join(out)


def twin(args):
    names = GLOBALS + [g for g, _, _, _ in NARROW_GLOBALS]
    out = ["#include <stdio.h>", "#include <string.h>", "int arr[64];", "static int t_arr[64];",
           "int mix(int a, int b) { return (int)((unsigned)a * 31u) ^ (b >> 3); }"]
    out += ["int %s; static int t_%s;" % (g, g) for g in GLOBALS]
    out += ["%s %s; static %s t_%s;" % (ct, g, ct, g) for g, _, _, ct in NARROW_GLOBALS]
    out += ["int peek(void) { return g3; }", "static int t_peek(void) { return t_g3; }",
            "int poke(int v) { g4 = (int)((unsigned)g4 * 3u + (unsigned)v); return 0; }",
            "static int t_poke(int v) {\n  t_g4 = (int)((unsigned)t_g4 * 3u + (unsigned)v);\n"
            "  return 0;\n}",
            "static int *gp;", "int setp(int *p) { gp = p; return 0; }",
            "int readp(void) { return *gp; }",
            "int bump(int i) { arr[i & 63] += 3; return 0; }",
            "static int t_bump(int i) {\n  t_arr[i & 63] += 3;\n  return 0;\n}"]
    for name, params, _, _, c in PROCS:
        plist = ", ".join("int " + p for p in params)
        out.append("int %s(%s);" % (name, ", ".join("int" for _ in params)))
        out.append("static int t_%s(%s) {\n%s\n}" % (name, plist, c))
    out.append("static const int args[][3] = {%s};" % args)
    same = " || ".join("%s != t_%s" % (g, g) for g in names)
    out.append("int main(void) {\n  int bad = 0;\n"
               "  for (unsigned c = 0; c < sizeof args / sizeof args[0]; ++c) {")
    for name, params, _, _, _ in PROCS:
        a = ", ".join("args[c][%d]" % i for i in range(len(params)))
        init = "".join("      %s = t_%s = (int)(c * %du) - 5;\n" % (g, g, n + 2)
                       for n, g in enumerate(names))
        out.append("    for (int e = 0; e < 64; ++e) arr[e] = t_arr[e] = (e * 7 + (int)c) %% 13;\n"
                   "    {\n%s      int got = %s(%s), want = t_%s(%s);\n"
                   "      printf(\"%s %%d\\n\", got);\n"
                   "      if (got != want || memcmp(arr, t_arr, sizeof arr) || %s) {\n"
                   "        printf(\"MISMATCH %s: C gives %%d\\n\", want);\n        bad = 1;\n"
                   "      }\n    }" % (init, name, a, name, a, name, same, name))
    out.append("  }\n  return bad;\n}")
    return "\n".join(out)


if __name__ == "__main__":
    ARGS = ("{0, 0}, {1, 2}, {5, 10}, {-3, 64}, {1000, 17}, {7, 1}, {2, 40}, {12, 9}, "
            "{-40, 5}, {100, 300}")
    print(twin(ARGS) if sys.argv[1:] == ["--twin"] else unit(3))
