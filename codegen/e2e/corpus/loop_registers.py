#!/usr/bin/python3
"""Loops whose local variables can live in registers while the loop runs:
counters and sums written in the loop, invariant bounds and factors, loops
with divisions, variable shifts and calls (which want registers of their
own), a loop left early through a jump whose target reads the variables, a
loop left by a return, nested loops, more variables than registers, and
code that reads the variables right behind the closing branch. With --twin:
the same procedures in C and the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import k, ld, main, proc, st  # noqa: E402


def label(n):
    return "label/labelref label=%d" % n


def ret(p, v):
    return [ld(p, v), "callval/value dtype=5 size=4", "ret/plain"]


def bump(p, v, by=1):
    return [ld(p, v), k(by), "add/plain", st(p, v)]


def elem(index_records):
    return ["addr/sym sym=$arr"] + index_records + [k(63), "and/plain", k(4), "mul/plain",
                                                    "aadd/plain"]


# s = 0; i = 0; do { s += i * f; i++; } while (i < n); return s;
P = "count"
proc(P, ["f", "n"], ["i", "s"],
     [k(0), st(P, "s"), k(0), st(P, "i"), label(1),
      ld(P, "s"), ld(P, "i"), ld(P, "f"), "mul/plain", "add/plain", st(P, "s")] +
     bump(P, "i") + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=1"] + ret(P, "s"),
     """  int s = 0, i = 0;
  do {
    s = (int)((unsigned)s + (unsigned)i * (unsigned)f);
    i++;
  } while (i < n);
  return s;""")

# The plainest loop: nothing but the sum, the counter and the bound.
P = "plain"
proc(P, ["n"], ["i", "s"],
     [k(0), st(P, "s"), k(0), st(P, "i"), label(13),
      ld(P, "s"), ld(P, "i"), "add/plain", st(P, "s")] +
     bump(P, "i") + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=13"] + ret(P, "s"),
     """  int s = 0, i = 0;
  do {
    s = (int)((unsigned)s + (unsigned)i);
    i++;
  } while (i < n);
  return s;""")

# A division and a remainder in the loop want eax and edx.
P = "divide"
proc(P, ["a", "b", "n"], ["i", "s", "q"],
     [k(0), st(P, "s"), k(0), st(P, "i"), ld(P, "b"), k(7), "and/plain", k(1), "add/plain",
      st(P, "q"), label(2),
      ld(P, "s"), ld(P, "i"), ld(P, "a"), "add/plain", ld(P, "q"), "div/plain", "add/plain",
      ld(P, "i"), ld(P, "q"), "rem/plain", "xor/plain", st(P, "s")] +
     bump(P, "i") + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=2"] + ret(P, "s"),
     """  int s = 0, i = 0, q = (b & 7) + 1;
  do {
    s = ((int)((unsigned)s + (unsigned)((i + a) / q))) ^ (i % q);
    i++;
  } while (i < n);
  return s;""")

# A shift by a variable count wants ecx.
P = "shifts"
proc(P, ["x", "n"], ["i", "s"],
     [k(0), st(P, "s"), k(0), st(P, "i"), label(3),
      ld(P, "s"), ld(P, "x"), ld(P, "i"), k(7), "and/plain", "op48/plain", "add/plain",
      st(P, "s")] +
     bump(P, "i") + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=3"] + ret(P, "s"),
     """  int s = 0, i = 0;
  do {
    s = (int)((unsigned)s + ((unsigned)x << (i & 7)));
    i++;
  } while (i < n);
  return s;""")

# A call in the loop does not preserve eax, ecx and edx.
P = "calls"
proc(P, ["a", "n"], ["i", "s", "t"],
     [k(0), st(P, "i"), k(0), st(P, "s"), k(3), st(P, "t"), label(4),
      ld(P, "i"), ld(P, "a"), ld(P, "t"), "add/plain", "call/call callee=$mix args=2",
      ld(P, "s"), "add/plain", st(P, "s"),
      ld(P, "t"), ld(P, "i"), "xor/plain", st(P, "t")] +
     bump(P, "i", 3) + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=4",
                        ld(P, "s"), ld(P, "t"), "add/plain", "callval/value dtype=5 size=4",
                        "ret/plain"],
     """  int i = 0, s = 0, t = 3;
  do {
    s = (int)((unsigned)mix(a + t, i) + (unsigned)s);
    t ^= i;
    i += 3;
  } while (i < n);
  return (int)((unsigned)s + (unsigned)t);""")

# Left early through a jump: the target reads both variables.
P = "early"
proc(P, ["key", "n"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), label(5)] +
     elem([ld(P, "i")]) + ["iload/typed dtype=5", ld(P, "key"), "op18/plain", "jt/jump v1=6",
                           ld(P, "s"), ld(P, "i"), "add/plain", st(P, "s")] +
     bump(P, "i") + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=5"] + ret(P, "s") +
     [label(6), ld(P, "i"), k(1000), "mul/plain", ld(P, "s"), "add/plain",
      "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, s = 0;
  do {
    if (t_arr[i & 63] == key) goto found;
    s += i;
    i++;
  } while (i < n);
  return s;
found:
  return i * 1000 + s;""")

# Left by a return from inside the loop.
P = "leave"
proc(P, ["lim", "n"], ["i", "s"],
     [k(0), st(P, "i"), k(1), st(P, "s"), label(7),
      ld(P, "s"), ld(P, "lim"), "op20/plain", "jf/jump v1=8"] + ret(P, "s") +
     [label(8), ld(P, "s"), ld(P, "s"), "add/plain", ld(P, "i"), "add/plain", st(P, "s")] +
     bump(P, "i") + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=7",
                     ld(P, "s"), "neg/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, s = 1;
  do {
    if (s > lim) return s;
    s = (int)((unsigned)s + (unsigned)s + (unsigned)i);
    i++;
  } while (i < n);
  return (int)(0u - (unsigned)s);""")

# Nested loops: the inner one's counter and the outer one's sum.
P = "nested"
proc(P, ["n", "m"], ["i", "j", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), label(9), k(0), st(P, "j"), label(10),
      ld(P, "s"), ld(P, "i"), ld(P, "j"), "xor/plain", "add/plain", ld(P, "m"), "add/plain",
      st(P, "s")] +
     bump(P, "j") + [ld(P, "j"), ld(P, "m"), "op22/plain", "jt/jump v1=10"] +
     [ld(P, "s"), ld(P, "j"), "add/plain", st(P, "s")] +
     bump(P, "i") + [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=9"] + ret(P, "s"),
     """  int i = 0, j, s = 0;
  do {
    j = 0;
    do {
      s = (int)((unsigned)s + (unsigned)(i ^ j) + (unsigned)m);
      j++;
    } while (j < m);
    s = (int)((unsigned)s + (unsigned)j);
    i++;
  } while (i < n);
  return s;""")

# More variables than registers.
P = "many"
VARS = ["a", "b", "c", "d", "e", "g", "h"]
body = []
for x, y in zip(VARS, VARS[1:] + VARS[:1]):
    body += [ld(P, x), ld(P, y), "xor/plain", ld(P, "i"), "add/plain", st(P, x)]
proc(P, ["n", "seed"], ["i"] + VARS,
     [k(0), st(P, "i")] + sum(([ld(P, "seed"), k(n + 1), "mul/plain", st(P, x)]
                               for n, x in enumerate(VARS)), []) +
     [label(11)] + body + bump(P, "i") +
     [ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=11"] +
     sum(([ld(P, x)] for x in VARS), [ld(P, "i")]) + ["add/plain"] * len(VARS) +
     ["callval/value dtype=5 size=4", "ret/plain"],
     "  int i = 0, %s;\n" % ", ".join("%s = (int)((unsigned)seed * %du)" % (x, n + 1)
                                      for n, x in enumerate(VARS)) +
     "  do {\n" +
     "".join("    %s = (int)((unsigned)(%s ^ %s) + (unsigned)i);\n" % (x, x, y)
             for x, y in zip(VARS, VARS[1:] + VARS[:1])) +
     "    i++;\n  } while (i < n);\n" +
     "  return (int)((unsigned)i + %s);" % " + ".join("(unsigned)%s" % x for x in VARS))

# Memory written through the array while the variables stay in registers;
# the value read before the counter's store is used after it.
P = "fill"
proc(P, ["n", "v"], ["i", "p"],
     [k(0), st(P, "i"), k(5), st(P, "p"), label(12)] +
     elem([ld(P, "i")]) + [ld(P, "p"), ld(P, "v"), "add/plain", "istore/typed dtype=5",
                           ld(P, "i"), st(P, "p")] +
     bump(P, "i") + [ld(P, "p"), ld(P, "i"), "add/plain", st(P, "p"),
                     ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=12"] +
     [ld(P, "p"), ld(P, "i"), k(3), "mul/plain", "add/plain", "callval/value dtype=5 size=4",
      "ret/plain"],
     """  int i = 0, p = 5;
  do {
    t_arr[i & 63] = (int)((unsigned)p + (unsigned)v);
    p = i;
    i++;
    p = (int)((unsigned)p + (unsigned)i);
  } while (i < n);
  return (int)((unsigned)p + (unsigned)i * 3u);""")


if __name__ == "__main__":
    main(3, "{0, 0, 1}, {1, 2, 3}, {5, -7, 10}, {-3, 9, 64}, {1000, 3, 17}, {7, 7, 1}, "
         "{2, 4, 40}, {12, 100, 9}, {-40, 30, 5}")
