#!/usr/bin/python3
"""Loops with invariant parts: sums over an invariant product, nested loops
whose inner bound and row offset do not change, a loop left early with
invariant divisions after the exit, a loop entered in its middle, loops
counting down and by steps, and a loop calling a routine. With --twin: the
same procedures in C and the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import elem, k, ld, main, proc, st  # noqa: E402


# s = 0; if (n > 0) { i = 0; do s += (a * b + a) ^ i; while (++i < n); } return s
P = "inv_sum"
proc(P, ["a", "b", "n"], ["s", "i"],
     [k(0), st(P, "s"), ld(P, "n"), k(0), "op20/plain", "jf/jump v1=2", k(0), st(P, "i"),
      "label/labelref label=1",
      ld(P, "s"), ld(P, "a"), ld(P, "b"), "mul/plain", ld(P, "a"), "add/plain", ld(P, "i"),
      "xor/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=1", "label/labelref label=2",
      ld(P, "s"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int s = 0;
  for (int i = 0; i < n; i++)
    s = (int)((unsigned)s + (((unsigned)a * (unsigned)b + (unsigned)a) ^ (unsigned)i));
  return s;""")

# for (i = 0; i < n; i++) for (j = 0; j < n; j++) arr[(i * n + j) & 63] = i * n + j * w;
P = "nest"
proc(P, ["n", "w"], ["i", "j"],
     [k(0), st(P, "i"), "jmp/jump v1=4", "label/labelref label=3",
      k(0), st(P, "j"), "jmp/jump v1=6", "label/labelref label=5"] +
     elem(P, [ld(P, "i"), ld(P, "n"), "mul/plain", ld(P, "j"), "add/plain"]) +
     [ld(P, "i"), ld(P, "n"), "mul/plain", ld(P, "j"), ld(P, "w"), "mul/plain", "add/plain",
      "istore/typed dtype=5",
      ld(P, "j"), k(1), "add/plain", st(P, "j"), "label/labelref label=6",
      ld(P, "j"), ld(P, "n"), "op22/plain", "jt/jump v1=5",
      ld(P, "i"), k(1), "add/plain", st(P, "i"), "label/labelref label=4",
      ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=3",
      ld(P, "w"), "callval/value dtype=5 size=4", "ret/plain"],
     """  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      t_arr[(i * n + j) & 63] = (int)((unsigned)i * (unsigned)n + (unsigned)j * (unsigned)w);
  return w;""")

# i = 0; s = 0;
# do { if (arr[i & 63] == a) break; s += a / 4 + a / ((b & 7) + 1); i++; } while (i < 64)
P = "early"
proc(P, ["a", "b"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), "label/labelref label=7"] +
     elem(P, [ld(P, "i")]) +
     ["iload/typed dtype=5", ld(P, "a"), "op18/plain", "jt/jump v1=8",
      ld(P, "s"), ld(P, "a"), k(4), "div/plain", ld(P, "a"), ld(P, "b"), k(7), "and/plain", k(1),
      "add/plain", "div/plain", "add/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), k(64), "op22/plain", "jt/jump v1=7",
      "label/labelref label=8",
      ld(P, "s"), ld(P, "i"), k(1000), "mul/plain", "add/plain", "callval/value dtype=5 size=4",
      "ret/plain"],
     """  int i = 0, s = 0;
  do {
    if (t_arr[i & 63] == a) break;
    s = (int)((unsigned)s + (unsigned)(a / 4 + a / ((b & 7) + 1)));
    i++;
  } while (i < 64);
  return (int)((unsigned)s + (unsigned)i * 1000u);""")

# A jump into the loop's middle (the loop is dropped):
# i = 0; s = 0; goto mid; top: s += m * 3; mid: s += i; i++; if (i < n) goto top;
P = "middle"
proc(P, ["n", "m"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), "jmp/jump v1=10", "label/labelref label=9",
      ld(P, "s"), ld(P, "m"), k(3), "mul/plain", "add/plain", st(P, "s"),
      "label/labelref label=10",
      ld(P, "s"), ld(P, "i"), "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=9", ld(P, "s"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, s = 0;
  goto mid;
top:
  s += m * 3;
mid:
  s += i;
  i++;
  if (i < n) goto top;
  return s;""")

# Down by 3 from n; arr[i & 63] += (m << 2) - 1; returns the exit value of i.
P = "down"
proc(P, ["n", "m"], ["i"],
     [ld(P, "n"), st(P, "i"), "label/labelref label=11"] + elem(P, [ld(P, "i")]) +
     elem(P, [ld(P, "i")]) + ["iload/typed dtype=5", ld(P, "m"), k(2), "op48/plain", k(1),
                             "sub/plain", "add/plain", "istore/typed dtype=5",
                             ld(P, "i"), k(3), "sub/plain", st(P, "i"), ld(P, "i"), k(0),
                             "op20/plain", "jt/jump v1=11",
                             ld(P, "i"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = n;
  do {
    t_arr[i & 63] = (int)((unsigned)t_arr[i & 63] + ((unsigned)m << 2) - 1u);
    i -= 3;
  } while (i > 0);
  return i;""")

# A loop calling a routine of the driver with an invariant argument.
P = "calls"
proc(P, ["a", "n"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), "label/labelref label=12",
      ld(P, "i"), ld(P, "a"), k(5), "add/plain", "call/call callee=$mix args=2",
      ld(P, "s"), "add/plain", st(P, "s"),
      ld(P, "i"), k(2), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=12", ld(P, "s"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, s = 0;
  do {
    s = (int)((unsigned)mix(a + 5, i) + (unsigned)s);
    i += 2;
  } while (i < n);
  return s;""")


if __name__ == "__main__":
    main()
