#!/usr/bin/python3
"""Counted loops whose counters index an array, are multiplied by constants
and invariants, are compared with constants their range decides, are read
after their step and after the loop, and step together with a second
counter. With --twin: the same procedures in C and the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import elem, k, ld, main, proc, st  # noqa: E402


# i = 0; do { arr[i] = i * 3 + a; i++; } while (i < 10); return i * 1000 + a;
P = "idx_up"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "i"), "label/labelref label=101",
      "addr/sym sym=$arr", ld(P, "i"), k(4), "mul/plain", "aadd/plain",
      ld(P, "i"), k(3), "mul/plain", ld(P, "a"), "add/plain", "istore/typed dtype=5",
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), k(10), "op22/plain",
      "jt/jump v1=101",
      ld(P, "i"), k(1000), "mul/plain", ld(P, "a"), "add/plain",
      "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0;
  do { t_arr[i] = (int)((unsigned)i * 3u + (unsigned)a); i++; } while (i < 10);
  return (int)((unsigned)i * 1000u + (unsigned)a);""")

# i = 0; do { arr[i] = a; i += 3; } while (i < 40); return i;
P = "idx_step3"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "i"), "label/labelref label=102",
      "addr/sym sym=$arr", ld(P, "i"), k(4), "mul/plain", "aadd/plain", ld(P, "a"),
      "istore/typed dtype=5",
      ld(P, "i"), k(3), "add/plain", st(P, "i"), ld(P, "i"), k(40), "op22/plain",
      "jt/jump v1=102",
      ld(P, "i"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0;
  do { t_arr[i] = a; i += 3; } while (i < 40);
  return i;""")

# i = 61; do { arr[i] = arr[i] + a; i -= 3; } while (i >= 3); return i;
P = "idx_down"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(61), st(P, "i"), "label/labelref label=103",
      "addr/sym sym=$arr", ld(P, "i"), k(4), "mul/plain", "aadd/plain",
      "addr/sym sym=$arr", ld(P, "i"), k(4), "mul/plain", "aadd/plain", "iload/typed dtype=5",
      ld(P, "a"), "add/plain", "istore/typed dtype=5",
      ld(P, "i"), k(3), "sub/plain", st(P, "i"), ld(P, "i"), k(3), "op19/plain",
      "jt/jump v1=103",
      ld(P, "i"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 61;
  do { t_arr[i] = (int)((unsigned)t_arr[i] + (unsigned)a); i -= 3; } while (i >= 3);
  return i;""")

# i = 0; do { i++; arr[i] = i * 5 + b; } while (i < 20); return i;
P = "idx_after"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "i"), "label/labelref label=104",
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      "addr/sym sym=$arr", ld(P, "i"), k(4), "mul/plain", "aadd/plain",
      ld(P, "i"), k(5), "mul/plain", ld(P, "b"), "add/plain", "istore/typed dtype=5",
      ld(P, "i"), k(20), "op22/plain", "jt/jump v1=104",
      ld(P, "i"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0;
  do { i++; t_arr[i] = (int)((unsigned)i * 5u + (unsigned)b); } while (i < 20);
  return i;""")

# s = 0; i = 0; do { if (i < 30) s += i * 7; if (i > 8) s += a; i++; } while (i < 10);
# return s + i;
P = "idx_cmp"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "s"), k(0), st(P, "i"), "label/labelref label=105",
      ld(P, "i"), k(30), "op22/plain", "jf/jump v1=106",
      ld(P, "s"), ld(P, "i"), k(7), "mul/plain", "add/plain", st(P, "s"),
      "label/labelref label=106",
      ld(P, "i"), k(8), "op20/plain", "jf/jump v1=107",
      ld(P, "s"), ld(P, "a"), "add/plain", st(P, "s"),
      "label/labelref label=107",
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), k(10), "op22/plain",
      "jt/jump v1=105",
      ld(P, "s"), ld(P, "i"), "add/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  int s = 0, i = 0;
  do {
    if (i < 30) s = (int)((unsigned)s + (unsigned)i * 7u);
    if (i > 8) s = (int)((unsigned)s + (unsigned)a);
    i++;
  } while (i < 10);
  return (int)((unsigned)s + (unsigned)i);""")

# s = 0; if (n > 0) { i = 0; do { arr[i & 63] = i * b; s += i * b; i++; } while (i < n); }
# return s + i * 0 ... (i is set to 0 first)
P = "idx_var"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "s"), k(0), st(P, "i"), ld(P, "n"), k(0), "op20/plain", "jf/jump v1=109",
      "label/labelref label=108",
      "addr/sym sym=$arr", ld(P, "i"), k(63), "and/plain", k(4), "mul/plain", "aadd/plain",
      ld(P, "i"), ld(P, "b"), "mul/plain", "istore/typed dtype=5",
      ld(P, "s"), ld(P, "i"), ld(P, "b"), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=108",
      "label/labelref label=109",
      ld(P, "s"), ld(P, "i"), "add/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  int s = 0, i = 0;
  if (n > 0) {
    do {
      t_arr[i & 63] = (int)((unsigned)i * (unsigned)b);
      s = (int)((unsigned)s + (unsigned)i * (unsigned)b);
      i++;
    } while (i < n);
  }
  return (int)((unsigned)s + (unsigned)i);""")

# s = 0; i = 0; do { s += i * 4000; i++; } while (i < 600000); return s + i;
P = "idx_big"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "s"), k(0), st(P, "i"), "label/labelref label=110",
      ld(P, "s"), ld(P, "i"), k(4000), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), k(600000), "op22/plain",
      "jt/jump v1=110",
      ld(P, "s"), ld(P, "i"), "add/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  int s = 0, i = 0;
  do { s = (int)((unsigned)s + (unsigned)i * 4000u); i++; } while (i < 600000);
  return (int)((unsigned)s + (unsigned)i);""")


# i = 5; do { arr[i] = a; i += 2; } while (i <= 40); L: return i * 3 + a;
# (i is read only after the loop, from a block of its own)
P = "idx_gone"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(5), st(P, "i"), "label/labelref label=111",
      "addr/sym sym=$arr", ld(P, "i"), k(4), "mul/plain", "aadd/plain", ld(P, "a"),
      "istore/typed dtype=5",
      ld(P, "i"), k(2), "add/plain", st(P, "i"), ld(P, "i"), k(40), "op21/plain",
      "jt/jump v1=111", "label/labelref label=112",
      ld(P, "i"), k(3), "mul/plain", ld(P, "a"), "add/plain",
      "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 5;
  do { t_arr[i] = a; i += 2; } while (i <= 40);
  return (int)((unsigned)i * 3u + (unsigned)a);""")


# i = 0; j = 5; s = 0; do { s += j * 3; i++; arr[j] = i; j++; } while (i < 10);
# return s + j * 100;  (j is read between the two steps)
P = "idx_pair"
proc(P, ["a", "b", "n"], ["i", "s", "j"],
     [k(0), st(P, "i"), k(5), st(P, "j"), k(0), st(P, "s"), "label/labelref label=113",
      ld(P, "s"), ld(P, "j"), k(3), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      "addr/sym sym=$arr", ld(P, "j"), k(4), "mul/plain", "aadd/plain", ld(P, "i"),
      "istore/typed dtype=5",
      ld(P, "j"), k(1), "add/plain", st(P, "j"),
      ld(P, "i"), k(10), "op22/plain", "jt/jump v1=113",
      ld(P, "s"), ld(P, "j"), k(100), "mul/plain", "add/plain",
      "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, j = 5, s = 0;
  do {
    s = (int)((unsigned)s + (unsigned)j * 3u);
    i++;
    t_arr[j] = i;
    j++;
  } while (i < 10);
  return (int)((unsigned)s + (unsigned)j * 100u);""")

# i = 0; j = 7; do { if (arr[j] == a) break; i++; j++; } while (i < 20); return i * 64 + j;
P = "idx_pair_exit"
proc(P, ["a", "b", "n"], ["i", "s", "j"],
     [k(0), st(P, "i"), k(7), st(P, "j"), "label/labelref label=114",
      "addr/sym sym=$arr", ld(P, "j"), k(4), "mul/plain", "aadd/plain", "iload/typed dtype=5",
      ld(P, "a"), "op18/plain", "jt/jump v1=115",
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "j"), k(1), "add/plain", st(P, "j"),
      ld(P, "i"), k(20), "op22/plain", "jt/jump v1=114", "label/labelref label=115",
      ld(P, "i"), k(64), "mul/plain", ld(P, "j"), "add/plain",
      "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, j = 7;
  do {
    if (t_arr[j] == a)
      break;
    i++;
    j++;
  } while (i < 20);
  return (int)((unsigned)i * 64u + (unsigned)j);""")


# i = 0; j = 5; s = 0; do { i++; s += j * b; j++; } while (i < 10); L: return s + j;
# (j is read between the steps and, from a block of its own, after the loop)
P = "idx_pair_after"
proc(P, ["a", "b", "n"], ["i", "s", "j"],
     [k(0), st(P, "i"), k(5), st(P, "j"), k(0), st(P, "s"), "label/labelref label=116",
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "s"), ld(P, "j"), ld(P, "b"), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "j"), k(1), "add/plain", st(P, "j"),
      ld(P, "i"), k(10), "op22/plain", "jt/jump v1=116", "label/labelref label=117",
      ld(P, "s"), ld(P, "j"), "add/plain", "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, j = 5, s = 0;
  do {
    i++;
    s = (int)((unsigned)s + (unsigned)j * (unsigned)b);
    j++;
  } while (i < 10);
  return (int)((unsigned)s + (unsigned)j);""")


if __name__ == "__main__":
    main()
