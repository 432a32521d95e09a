#!/usr/bin/python3
"""Counted loops over 1- and 2-byte counters (near the edges of their types and
wrapping), and 4-byte counters against limits loaded before the loop:
guarded and unguarded, read before and after the step, zero-trip, and limits
of 1-byte and masked values. With --twin: the same procedures in C and the
comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import RET, k, k1, ld, main, proc, st, widen  # noqa: E402

ARGS = ("{0, 0, 0}, {1, 127, 3}, {5, -7, 10}, {-3, 9, 64}, {1000, -128, 17}, {7, 126, 1}, "
        "{2, 4, -5}, {3, 255, 127}, {4, 32767, -1}, {9, -129, -2147483647 - 1}")


def narrow_from(p, v, size, dtype=5):
    return [ld(p, v), "cvt/convert word=%d byte=%d" % (size, dtype)]

# c = 0; do { arr[c] = c * 3 + a; c++; } while (c < 50); return c + a;
P = "nc_up"
proc(P, ["a", "b", "n"], [("c", 5, 1)],
     [k1(0), st(P, "c"), "label/labelref label=201",
      "addr/sym sym=$arr"] + widen(P, "c") + [k(4), "mul/plain", "aadd/plain"] +
     widen(P, "c") + [k(3), "mul/plain", ld(P, "a"), "add/plain", "istore/typed dtype=5",
                      ld(P, "c"), k1(1), "add/plain", st(P, "c")] +
     widen(P, "c") + [k(50), "op22/plain", "jt/jump v1=201"] +
     widen(P, "c") + [ld(P, "a"), "add/plain"] + RET,
     """  signed char c = 0;
  do { t_arr[c] = (int)((unsigned)c * 3u + (unsigned)a); c++; } while (c < 50);
  return (int)((unsigned)c + (unsigned)a);""")

# m = (signed char)b; c = 120; s = 0; do { s += c * 5; c++; } while (c < m); return s + c;
P = "nc_edge"
proc(P, ["a", "b", "n"], [("c", 5, 1), ("m", 5, 1), "s"],
     narrow_from(P, "b", 1) + [st(P, "m"), k1(120), st(P, "c"), k(0), st(P, "s"),
                               "label/labelref label=202",
                               ld(P, "s")] + widen(P, "c") + [k(5), "mul/plain", "add/plain",
                                                              st(P, "s"),
                                                              ld(P, "c"), k1(1), "add/plain",
                                                              st(P, "c")] +
     widen(P, "c") + widen(P, "m") + ["op22/plain", "jt/jump v1=202",
                                      ld(P, "s")] + widen(P, "c") + ["add/plain"] + RET,
     """  signed char c = 120, m = (signed char)b;
  int s = 0;
  do { s = (int)((unsigned)s + (unsigned)c * 5u); c++; } while (c < m);
  return (int)((unsigned)s + (unsigned)c);""")

# u = 250; s = 0; do { s += u * 3; u++; } while (u != 4); return s + u;  (wraps)
P = "uc_wrap"
proc(P, ["a", "b", "n"], [("u", 6, 1), "s"],
     [k1(250, 1, 6), st(P, "u"), k(0), st(P, "s"), "label/labelref label=203",
      ld(P, "s")] + widen(P, "u", 6) + [k(3), "mul/plain", "add/plain", st(P, "s"),
                                        ld(P, "u"), k1(1, 1, 6), "add/plain", st(P, "u"),
                                        ld(P, "u"), k1(4, 1, 6), "op23/plain",
                                        "jt/jump v1=203",
                                        ld(P, "s")] + widen(P, "u", 6) + ["add/plain"] + RET,
     """  unsigned char u = 250;
  int s = 0;
  do { s = (int)((unsigned)s + (unsigned)u * 3u); u++; } while (u != 4);
  return (int)((unsigned)s + (unsigned)u);""")

# h = 300; do { arr[h & 63] += h; h -= 7; } while (h > -200); return h;
P = "sh_down"
proc(P, ["a", "b", "n"], [("h", 5, 2)],
     [k1(300, 2), st(P, "h"), "label/labelref label=204",
      "addr/sym sym=$arr"] + widen(P, "h") + [k(63), "and/plain", k(4), "mul/plain",
                                              "aadd/plain", "dup/plain",
                                              "iload/typed dtype=5"] +
     widen(P, "h") + ["add/plain", "istore/typed dtype=5",
                      ld(P, "h"), k1(7, 2), "sub/plain", st(P, "h")] +
     widen(P, "h") + [k(-200), "op20/plain", "jt/jump v1=204"] + widen(P, "h") + RET,
     """  short h = 300;
  do { t_arr[h & 63] = (int)((unsigned)t_arr[h & 63] + (unsigned)h); h -= 7; } while (h > -200);
  return h;""")

# s = 0; i = 0; if (n > 0) do { s += i < n ? 3 : 1000; if (i >= n) s += 7; i++; } while (i < n);
# return s + i;
P = "var_guarded"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "s"), k(0), st(P, "i"), ld(P, "n"), k(0), "op20/plain", "jf/jump v1=206",
      "label/labelref label=205",
      ld(P, "s"), ld(P, "i"), ld(P, "n"), "op22/plain", k(3), "mul/plain", "add/plain",
      st(P, "s"),
      ld(P, "s"), ld(P, "i"), ld(P, "n"), "op19/plain", k(7), "mul/plain", "add/plain",
      st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=205", "label/labelref label=206",
      ld(P, "s"), ld(P, "i"), "add/plain"] + RET,
     """  int s = 0, i = 0;
  if (n > 0) {
    do {
      s += (i < n) * 3;
      s += (i >= n) * 7;
      i++;
    } while (i < n);
  }
  return s + i;""")

# No guard: the first trip runs whatever n is, and a read after the step sees
# the value the closing test then rejects.
# i = 0; s = 0; do { s += (i < n) * 3; i++; s += (i < n) * 5; } while (i < n); return s + i;
P = "var_unguarded"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"),
      "label/labelref label=207",
      ld(P, "s"), ld(P, "i"), ld(P, "n"), "op22/plain", k(3), "mul/plain", "add/plain",
      st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "s"), ld(P, "i"), ld(P, "n"), "op22/plain", k(5), "mul/plain", "add/plain",
      st(P, "s"),
      ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=207",
      ld(P, "s"), ld(P, "i"), "add/plain"] + RET,
     """  int i = 0, s = 0;
  do {
    s += (i < n) * 3;
    i++;
    s += (i < n) * 5;
  } while (i < n);
  return s + i;""")

# m = (signed char)b; s = 0; i = 0; do { s += i * 12; i++; } while (i < m); return s + i;
P = "var_narrow_bound"
proc(P, ["a", "b", "n"], ["i", "s", ("m", 5, 1)],
     narrow_from(P, "b", 1) + [st(P, "m"), k(0), st(P, "s"), k(0), st(P, "i"),
                               "label/labelref label=208",
                               ld(P, "s"), ld(P, "i"), k(12), "mul/plain", "add/plain",
                               st(P, "s"),
                               ld(P, "i"), k(1), "add/plain", st(P, "i"),
                               ld(P, "i")] + widen(P, "m") + ["op22/plain", "jt/jump v1=208",
                                                              "label/labelref label=209",
                                                              ld(P, "s"), ld(P, "i"),
                                                              "add/plain"] + RET,
     """  signed char m = (signed char)b;
  int s = 0, i = 0;
  do { s += i * 12; i++; } while (i < m);
  return s + i;""")

# s = 0; i = 100; do { s += i * 3; i -= 2; } while (i > (n & 31)); return s + i;
P = "var_masked_down"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "s"), k(100), st(P, "i"), "label/labelref label=210",
      ld(P, "s"), ld(P, "i"), k(3), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(2), "sub/plain", st(P, "i"),
      ld(P, "i"), ld(P, "n"), k(31), "and/plain", "op20/plain", "jt/jump v1=210",
      "label/labelref label=211",
      ld(P, "s"), ld(P, "i"), "add/plain"] + RET,
     """  int s = 0, i = 100;
  do { s += i * 3; i -= 2; } while (i > (n & 31));
  return s + i;""")

# Zero trips when n <= a: for (i = a; i < n; i++) s += i * 8; return s + i;
P = "var_zero_trip"
proc(P, ["a", "b", "n"], ["i", "s"],
     [k(0), st(P, "s"), ld(P, "a"), st(P, "i"), "jmp/jump v1=213", "label/labelref label=212",
      ld(P, "s"), ld(P, "i"), k(8), "mul/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      "label/labelref label=213", ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=212",
      ld(P, "s"), ld(P, "i"), "add/plain"] + RET,
     """  int s = 0, i;
  for (i = a; i < n; i++) s = (int)((unsigned)s + (unsigned)i * 8u);
  return (int)((unsigned)s + (unsigned)i);""")

# c = 0; m = (signed char)b; do { arr[c & 63] = c; c++; } while (c < m);  (1-byte compare)
P = "nc_narrow_compare"
proc(P, ["a", "b", "n"], [("c", 5, 1), ("m", 5, 1)],
     narrow_from(P, "b", 1) + [st(P, "m"), k1(-3), st(P, "c"), "label/labelref label=214",
                               "addr/sym sym=$arr"] + widen(P, "c") +
     [k(63), "and/plain", k(4), "mul/plain", "aadd/plain"] + widen(P, "c") +
     ["istore/typed dtype=5", ld(P, "c"), k1(1), "add/plain", st(P, "c"),
      ld(P, "c"), ld(P, "m"), "op22/plain", "jt/jump v1=214"] + widen(P, "c") + RET,
     """  signed char c = -3, m = (signed char)b;
  do { t_arr[c & 63] = c; c++; } while (c < m);
  return c;""")

# m = (short)b; h = 32760; s = 0; do { s += h * 2; h++; } while (h < m); return s + h;
P = "sh_edge"
proc(P, ["a", "b", "n"], [("h", 5, 2), ("m", 5, 2), "s"],
     narrow_from(P, "b", 2) + [st(P, "m"), k1(32760, 2), st(P, "h"), k(0), st(P, "s"),
                               "label/labelref label=215",
                               ld(P, "s")] + widen(P, "h") + [k(2), "mul/plain", "add/plain",
                                                              st(P, "s"),
                                                              ld(P, "h"), k1(1, 2), "add/plain",
                                                              st(P, "h")] +
     widen(P, "h") + widen(P, "m") + ["op22/plain", "jt/jump v1=215",
                                      ld(P, "s")] + widen(P, "h") + ["add/plain"] + RET,
     """  short h = 32760, m = (short)b;
  int s = 0;
  do { s = (int)((unsigned)s + (unsigned)h * 2u); h++; } while (h < m);
  return (int)((unsigned)s + (unsigned)h);""")

# m = (unsigned char)b; u = 200; s = 0; do { s += u * 3; u--; } while (u > m); return s + u;
P = "uc_down_var"
proc(P, ["a", "b", "n"], [("u", 6, 1), ("m", 6, 1), "s"],
     narrow_from(P, "b", 1, 6) + [st(P, "m"), k1(200, 1, 6), st(P, "u"), k(0), st(P, "s"),
                                  "label/labelref label=216",
                                  ld(P, "s")] + widen(P, "u", 6) + [k(3), "mul/plain",
                                                                    "add/plain", st(P, "s"),
                                                                    ld(P, "u"), k1(1, 1, 6),
                                                                    "sub/plain", st(P, "u")] +
     widen(P, "u", 6) + widen(P, "m", 6) + ["op20/plain", "jt/jump v1=216",
                                            ld(P, "s")] + widen(P, "u", 6) + ["add/plain"] + RET,
     """  unsigned char u = 200, m = (unsigned char)b;
  int s = 0;
  do { s = (int)((unsigned)s + (unsigned)u * 3u); u--; } while (u > m);
  return (int)((unsigned)s + (unsigned)u);""")

if __name__ == "__main__":
    main(args=ARGS)
