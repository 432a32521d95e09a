#!/usr/bin/python3
"""1- and 2-byte counters stepping together with 4-byte counters: the narrow
counter is read widened and compared, the pair is read in the loop before and
after the steps and after the loop. With --twin: the same procedures in C and
the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import RET, k, k1, ld, main, proc, st, widen  # noqa: E402

ARGS = ("{0, 0, 0}, {1, 127, 3}, {5, -7, 10}, {-3, 9, 64}, {1000, -128, 17}, {7, 126, 1}, "
        "{2, 4, -5}, {3, 255, 127}")


def short_pair(P, label, after):
    """h = 10; i = 3; s = 0; do { s += h * 5 + arr[i & 63]; h++; i++; } while (h < 300);
    return s + h * 7, and with AFTER also + i, read in a block of its own."""
    tail = ([] if not after else ["label/labelref label=%d" % (label + 1)])
    result = [ld(P, "s")] + widen(P, "h") + [k(7), "mul/plain", "add/plain"]
    if after:
        result += [ld(P, "i"), "add/plain"]
    proc(P, ["a", "b", "n"], [("h", 5, 2), "i", "s"],
         [k1(10, 2), st(P, "h"), k(3), st(P, "i"), k(0), st(P, "s"),
          "label/labelref label=%d" % label,
          ld(P, "s")] + widen(P, "h") + [k(5), "mul/plain", "add/plain",
                                         "addr/sym sym=$arr", ld(P, "i"), k(63), "and/plain",
                                         k(4), "mul/plain", "aadd/plain", "iload/typed dtype=5",
                                         "add/plain", st(P, "s"),
                                         ld(P, "h"), k1(1, 2), "add/plain", st(P, "h"),
                                         ld(P, "i"), k(1), "add/plain", st(P, "i"),
                                         ld(P, "h"), k1(300, 2), "op22/plain",
                                         "jt/jump v1=%d" % label] + tail + result + RET,
         """  short h = 10;
  int i = 3, s = 0;
  do { s = (int)((unsigned)s + (unsigned)h * 5u + (unsigned)t_arr[i & 63]); h++; i++; }
  while (h < 300);
  return (int)((unsigned)s + (unsigned)h * 7u%s);""" % (" + (unsigned)i" if after else ""))


# The narrow counter's stepped value is shared with the code after the loop.
short_pair("sh_pair", 301, False)
# The code after the loop in a block of its own, reading both counters.
short_pair("sh_pair_after", 305, True)

# The 4-byte counter steps first; the narrow one is read between the steps.
# i = a & 15; c = 100; do { i -= 3; arr[i & 63] = c; c -= 3; } while (c > -50);
# return i * 1000 + c;
P = "sc_pair_down"
proc(P, ["a", "b", "n"], [("c", 5, 1), "i"],
     [ld(P, "a"), k(15), "and/plain", st(P, "i"), k1(100), st(P, "c"),
      "label/labelref label=302",
      ld(P, "i"), k(3), "sub/plain", st(P, "i"),
      "addr/sym sym=$arr", ld(P, "i"), k(63), "and/plain", k(4), "mul/plain", "aadd/plain"] +
     widen(P, "c") + ["istore/typed dtype=5",
                      ld(P, "c"), k1(3), "sub/plain", st(P, "c")] +
     widen(P, "c") + [k(-50), "op20/plain", "jt/jump v1=302", "label/labelref label=308",
                      ld(P, "i"), k(1000), "mul/plain"] + widen(P, "c") + ["add/plain"] + RET,
     """  int i = a & 15;
  signed char c = 100;
  do { i -= 3; t_arr[i & 63] = c; c -= 3; } while (c > -50);
  return (int)((unsigned)i * 1000u + (unsigned)c);""")

# Both from constants, the narrow counter compared in its own width.
# u = 3; j = 40; s = 0; do { s += j * u; if (u > 20) s += 1; u += 2; j += 2; } while (u < 200);
# return s + u + j;
P = "uc_pair"
proc(P, ["a", "b", "n"], [("u", 6, 1), "j", "s"],
     [k1(3, 1, 6), st(P, "u"), k(40), st(P, "j"), k(0), st(P, "s"),
      "label/labelref label=303",
      ld(P, "s"), ld(P, "j")] + widen(P, "u", 6) + ["mul/plain", "add/plain", st(P, "s"),
                                                     ld(P, "u"), k1(20, 1, 6), "op20/plain",
                                                     "jf/jump v1=304",
                                                     ld(P, "s"), k(1), "add/plain", st(P, "s"),
                                                     "label/labelref label=304",
                                                     ld(P, "u"), k1(2, 1, 6), "add/plain",
                                                     st(P, "u"),
                                                     ld(P, "j"), k(2), "add/plain", st(P, "j"),
                                                     ld(P, "u"), k1(200, 1, 6), "op22/plain",
                                                     "jt/jump v1=303",
                                                     "label/labelref label=307",
                                                     ld(P, "s")] + widen(P, "u", 6) +
     ["add/plain", ld(P, "j"), "add/plain"] + RET,
     """  unsigned char u = 3;
  int j = 40, s = 0;
  do { s = (int)((unsigned)s + (unsigned)j * u); if (u > 20) s += 1; u += 2; j += 2; }
  while (u < 200);
  return (int)((unsigned)s + u + (unsigned)j);""")

# Two addresses stepping together from one value.
# p = arr; q = p; i = 0; do { *q = *p + i; p++; q++; i++; } while (i < 10);
# return *q * 3 + *p + i;
P = "ptr_pair"
proc(P, ["a", "b", "n"], [("p", 4, 4), ("q", 4, 4), "i"],
     ["addr/sym sym=$arr", st(P, "p"), ld(P, "p"), st(P, "q"), k(0), st(P, "i"),
      "label/labelref label=309",
      ld(P, "q"), ld(P, "p"), "iload/typed dtype=5", ld(P, "i"), "add/plain",
      "istore/typed dtype=5",
      ld(P, "p"), k(4), "aadd/plain", st(P, "p"),
      ld(P, "q"), k(4), "aadd/plain", st(P, "q"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"),
      ld(P, "i"), k(10), "op22/plain", "jt/jump v1=309", "label/labelref label=310",
      ld(P, "q"), "iload/typed dtype=5", k(3), "mul/plain", ld(P, "p"), "iload/typed dtype=5",
      "add/plain", ld(P, "i"), "add/plain"] + RET,
     """  int *p = t_arr, *q = p, i = 0;
  do { *q = (int)((unsigned)*p + (unsigned)i); p++; q++; i++; } while (i < 10);
  return (int)((unsigned)*q * 3u + (unsigned)*p + (unsigned)i);""")

if __name__ == "__main__":
    main(args=ARGS)
