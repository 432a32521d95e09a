#!/usr/bin/python3
"""Loops whose induction variables and register variables change the code
around them: counters stepping together (one read after the loop), tests
inside the body that the counter's range decides, a counter read only by its
product and after the loop, a 2-byte counter, array elements indexed by two
counters, and nested loops whose inner results are read in the outer body
and after it. With --twin: the same procedures in C and the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import elem, k, ld, main, proc, st  # noqa: E402

RET = ["callval/value dtype=5 size=4", "ret/plain"]


def k2(v):
    return "const/value v1=%d dtype=5 size=2" % v


def widen(p, v):
    return [ld(p, v), "cvt/convert word=4 byte=5"]


# s = 0; i = 0; j = 5; do { s += j * 3 + i; i++; j++; } while (i < n); return s + j * 7 + i;
P = "rv_merge"
proc(P, ["a", "b", "n"], ["s", "i", "j"],
     [k(0), st(P, "s"), k(0), st(P, "i"), k(5), st(P, "j"), "label/labelref label=301",
      ld(P, "s"), ld(P, "j"), k(3), "mul/plain", "add/plain", ld(P, "i"), "add/plain",
      st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "j"), k(1), "add/plain", st(P, "j"),
      ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=301",
      ld(P, "s"), ld(P, "j"), k(7), "mul/plain", "add/plain", ld(P, "i"), "add/plain"] + RET,
     """  int s = 0, i = 0, j = 5;
  do { s = (int)((unsigned)s + (unsigned)j * 3u + (unsigned)i); i++; j++; } while (i < n);
  return (int)((unsigned)s + (unsigned)j * 7u + (unsigned)i);""")

# s = 0; i = 0; do { if (i < 20) s += 3; if (i > 50) s += 1000; s += i * 6; i++; }
# while (i < 12); return s + i;
P = "rv_fold"
proc(P, ["a", "b", "n"], ["s", "i"],
     [k(0), st(P, "s"), k(0), st(P, "i"), "label/labelref label=311",
      ld(P, "i"), k(20), "op22/plain", "jf/jump v1=312",
      ld(P, "s"), k(3), "add/plain", st(P, "s"), "label/labelref label=312",
      ld(P, "i"), k(50), "op20/plain", "jf/jump v1=313",
      ld(P, "s"), k(1000), "add/plain", st(P, "s"), "label/labelref label=313",
      ld(P, "s"), ld(P, "i"), k(6), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "i"), k(12), "op22/plain", "jt/jump v1=311",
      ld(P, "s"), ld(P, "i"), "add/plain"] + RET,
     """  int s = 0, i = 0;
  do { if (i < 20) s += 3; if (i > 50) s += 1000; s += i * 6; i++; } while (i < 12);
  return s + i;""")

# s = a; i = 0; do { s += i * 12; i++; } while (i < 10); return s + i * 100;
P = "rv_remove"
proc(P, ["a", "b", "n"], ["s", "i"],
     [ld(P, "a"), st(P, "s"), k(0), st(P, "i"), "label/labelref label=321",
      ld(P, "s"), ld(P, "i"), k(12), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "i"), k(10), "op22/plain", "jt/jump v1=321",
      ld(P, "s"), ld(P, "i"), k(100), "mul/plain", "add/plain"] + RET,
     """  int s = a, i = 0;
  do { s = (int)((unsigned)s + (unsigned)i * 12u); i++; } while (i < 10);
  return (int)((unsigned)s + (unsigned)i * 100u);""")

# m = b & 31; s = 0; i = 0; do { s += i * 4; i++; } while (i < m); return s - i;
P = "rv_remove_var"
proc(P, ["a", "b", "n"], ["s", "i", "m"],
     [ld(P, "b"), k(31), "and/plain", st(P, "m"), k(0), st(P, "s"), k(0), st(P, "i"),
      "label/labelref label=322",
      ld(P, "s"), ld(P, "i"), k(4), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "i"), ld(P, "m"), "op22/plain", "jt/jump v1=322",
      ld(P, "s"), ld(P, "i"), "sub/plain"] + RET,
     """  int m = b & 31, s = 0, i = 0;
  do { s += i * 4; i++; } while (i < m);
  return s - i;""")

# short h = 3; s = 0; do { s += h * 5; h++; } while (h < 40); return s + h;
P = "rv_short"
proc(P, ["a", "b", "n"], [("h", 5, 2), "s"],
     [k2(3), st(P, "h"), k(0), st(P, "s"), "label/labelref label=341",
      ld(P, "s")] + widen(P, "h") + [k(5), "mul/plain", "add/plain", st(P, "s"),
                                     ld(P, "h"), k2(1), "add/plain", st(P, "h")] +
     widen(P, "h") + [k(40), "op22/plain", "jt/jump v1=341", ld(P, "s")] + widen(P, "h") +
     ["add/plain"] + RET,
     """  short h = 3;
  int s = 0;
  do { s += h * 5; h++; } while (h < 40);
  return s + h;""")

# i = 0; j = 2; do { arr[j] = arr[i] + j; i++; j++; } while (i < 30); return arr[i] + j;
P = "rv_arrays"
proc(P, ["a", "b", "n"], ["i", "j"],
     [k(0), st(P, "i"), k(2), st(P, "j"), "label/labelref label=351"] +
     elem(P, [ld(P, "j")]) + elem(P, [ld(P, "i")]) +
     ["iload/typed dtype=5", ld(P, "j"), "add/plain", "istore/typed dtype=5",
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "j"), k(1), "add/plain", st(P, "j"),
      ld(P, "i"), k(30), "op22/plain", "jt/jump v1=351"] +
     elem(P, [ld(P, "i")]) + ["iload/typed dtype=5", ld(P, "j"), "add/plain"] + RET,
     """  int i = 0, j = 2;
  do { t_arr[j & 63] = t_arr[i & 63] + j; i++; j++; } while (i < 30);
  return t_arr[i & 63] + j;""")

# s = 0; t = 0; i = 0; do { j = 0; do { s += j + a; j++; } while (j < n); t = s ^ j; i++; }
# while (i < 5); return t + s + i;
P = "rv_nest"
proc(P, ["a", "b", "n"], ["s", "t", "i", "j"],
     [k(0), st(P, "s"), k(0), st(P, "t"), k(0), st(P, "i"), "label/labelref label=331",
      k(0), st(P, "j"), "label/labelref label=332",
      ld(P, "s"), ld(P, "j"), "add/plain", ld(P, "a"), "add/plain", st(P, "s"),
      ld(P, "j"), k(1), "add/plain", st(P, "j"),
      ld(P, "j"), ld(P, "n"), "op22/plain", "jt/jump v1=332",
      ld(P, "s"), ld(P, "j"), "xor/plain", st(P, "t"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "i"), k(5), "op22/plain", "jt/jump v1=331",
      ld(P, "t"), ld(P, "s"), "add/plain", ld(P, "i"), "add/plain"] + RET,
     """  int s = 0, t = 0, i = 0, j;
  do {
    j = 0;
    do { s = (int)((unsigned)s + (unsigned)j + (unsigned)a); j++; } while (j < n);
    t = s ^ j;
    i++;
  } while (i < 5);
  return (int)((unsigned)t + (unsigned)s + (unsigned)i);""")

if __name__ == "__main__":
    main()
