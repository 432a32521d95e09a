#!/usr/bin/python3
"""Read-modify-write statements on 1- and 2-byte variables written as
x = (narrow)((int)x + k): in a row, wrapping, in a loop, and with the widened
value read by another statement too. With --twin: the same procedures in C and
the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import k, ld, main, proc, st  # noqa: E402

ARGS = ("{0, 0, 0}, {1, 127, 3}, {5, -7, 10}, {-3, 9, 64}, {1000, -128, 17}, {7, 126, 1}, "
        "{2, 255, -5}, {3, 32767, 127}, {-32768, -1, 2}")

RET = ["callval/value dtype=5 size=4", "ret/plain"]


def widen(p, v, dtype=5):
    return [ld(p, v), "cvt/convert word=4 byte=%d" % dtype]


def narrow(size, dtype=5):
    return "cvt/convert word=%d byte=%d" % (size, dtype)


def rmw(p, v, add, size, dtype=5):
    """v = (narrow)((int)v + add)"""
    return widen(p, v, dtype) + [k(add), "add/plain", narrow(size, dtype), st(p, v)]


# c = (signed char)b; c += 3; c += 100; c -= 7; return c;
P = "nr_char"
proc(P, ["a", "b", "n"], [("c", 5, 1)],
     [ld(P, "b"), narrow(1), st(P, "c")] + rmw(P, "c", 3, 1) + rmw(P, "c", 100, 1) +
     rmw(P, "c", -7, 1) + widen(P, "c") + RET,
     """  signed char c = (signed char)b;
  c = (signed char)(c + 3);
  c = (signed char)(c + 100);
  c = (signed char)(c - 7);
  return c;""")

# u = (unsigned char)a; s = 0; i = 0; do { u += 37; s += u; i++; } while (i < 20); return s + u;
P = "nr_uchar_loop"
proc(P, ["a", "b", "n"], [("u", 6, 1), "s", "i"],
     [ld(P, "a"), narrow(1, 6), st(P, "u"), k(0), st(P, "s"), k(0), st(P, "i"),
      "label/labelref label=401"] + rmw(P, "u", 37, 1, 6) +
     [ld(P, "s")] + widen(P, "u", 6) + ["add/plain", st(P, "s"),
                                        ld(P, "i"), k(1), "add/plain", st(P, "i"),
                                        ld(P, "i"), k(20), "op22/plain", "jt/jump v1=401",
                                        ld(P, "s")] + widen(P, "u", 6) + ["add/plain"] + RET,
     """  unsigned char u = (unsigned char)a;
  int s = 0, i = 0;
  do { u = (unsigned char)(u + 37); s += u; i++; } while (i < 20);
  return s + u;""")

# h = (short)b; h += 30000; h += 30000; h -= 1; return h + a;
P = "nr_short"
proc(P, ["a", "b", "n"], [("h", 5, 2)],
     [ld(P, "b"), narrow(2), st(P, "h")] + rmw(P, "h", 30000, 2) + rmw(P, "h", 30000, 2) +
     rmw(P, "h", -1, 2) + widen(P, "h") + [ld(P, "a"), "add/plain"] + RET,
     """  short h = (short)b;
  h = (short)(h + 30000);
  h = (short)(h + 30000);
  h = (short)(h - 1);
  return (int)((unsigned)h + (unsigned)a);""")

# c = (signed char)a; t = c; c += 1; return t * 10 + c;  (the widened c read twice)
P = "nr_shared"
proc(P, ["a", "b", "n"], [("c", 5, 1), "t"],
     [ld(P, "a"), narrow(1), st(P, "c")] + widen(P, "c") + [st(P, "t")] + rmw(P, "c", 1, 1) +
     [ld(P, "t"), k(10), "mul/plain"] + widen(P, "c") + ["add/plain"] + RET,
     """  signed char c = (signed char)a;
  int t = c;
  c = (signed char)(c + 1);
  return t * 10 + c;""")

# w = (unsigned short)n; w += 65535 (that is, w -= 1); return w;
P = "nr_ushort"
proc(P, ["a", "b", "n"], [("w", 6, 2)],
     [ld(P, "n"), narrow(2, 6), st(P, "w")] + rmw(P, "w", 65535, 2, 6) + widen(P, "w", 6) + RET,
     """  unsigned short w = (unsigned short)n;
  w = (unsigned short)(w + 65535);
  return w;""")

if __name__ == "__main__":
    main(args=ARGS)
