#!/usr/bin/python3
"""Branches in a row on the same operands, adjacent or after a label reached
one way only: the three-way sign of a - b, the same with the operands
exchanged or one side read unsigned, and a label reached two ways whose
compare must stay. With --twin: the same procedures in C and the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import RET, k, ld, main, proc  # noqa: E402

ARGS = ("{0, 0, 0}, {1, 2, 3}, {2, 1, 4}, {5, -7, 10}, {-7, 5, 11}, {-3, -3, 64}, "
        "{2147483647, -2147483647 - 1, 1}, {-2147483647 - 1, 2147483647, 2}, {7, 7, 1}")


def ret(v):
    return [k(v)] + RET


def unsigned(p, v):
    return [ld(p, v), "cvt/convert word=4 byte=6"]


# if (a > b) return 1; L5: if (a < b) return -1; return 0;
P = "sgn"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), ld(P, "b"), "op20/plain", "jf/jump v1=401"] + ret(1) +
     ["label/labelref label=401", ld(P, "a"), ld(P, "b"), "op22/plain", "jf/jump v1=402"] +
     ret(-1) + ["label/labelref label=402"] + ret(0),
     "  if (a > b) return 1;\n  if (a < b) return -1;\n  return 0;")

# The second test with its operands exchanged: if (b > a) return -1.
P = "sgn_exchanged"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), ld(P, "b"), "op20/plain", "jf/jump v1=403"] + ret(1) +
     ["label/labelref label=403", ld(P, "b"), ld(P, "a"), "op20/plain", "jf/jump v1=404"] +
     ret(-1) + ["label/labelref label=404"] + ret(0),
     "  if (a > b) return 1;\n  if (b > a) return -1;\n  return 0;")

# The first test unsigned, the second signed: one compare serves both.
P = "sgn_mixed"
proc(P, ["a", "b", "n"], [],
     unsigned(P, "a") + unsigned(P, "b") + ["op20/plain", "jf/jump v1=405"] + ret(1) +
     ["label/labelref label=405", ld(P, "a"), ld(P, "b"), "op22/plain", "jf/jump v1=406"] +
     ret(-1) + ["label/labelref label=406"] + ret(0),
     "  if ((unsigned)a > (unsigned)b) return 1;\n  if (a < b) return -1;\n  return 0;")

# Adjacent branches: if (a < b) goto L1; if (a == b) goto L2; return n + 3;
# L1: return n * 5; L2: return n - 9;
P = "order3"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), ld(P, "b"), "op22/plain", "jt/jump v1=407",
      ld(P, "a"), ld(P, "b"), "op18/plain", "jt/jump v1=408",
      ld(P, "n"), k(3), "add/plain"] + RET +
     ["label/labelref label=407", ld(P, "n"), k(5), "mul/plain"] + RET +
     ["label/labelref label=408", ld(P, "n"), k(9), "sub/plain"] + RET,
     "  if (a < b) goto l1;\n  if (a == b) goto l2;\n  return n + 3;\n"
     "l1:\n  return n * 5;\nl2:\n  return n - 9;")

# The label is reached from two branches with other flags: its test compares
# again. if (a > b) goto L; if (n & 1) goto L; return 5;
# L: if (a < b) return -1; return n;
P = "two_ways"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), ld(P, "b"), "op20/plain", "jt/jump v1=409",
      ld(P, "n"), k(1), "and/plain", k(0), "op23/plain", "jt/jump v1=409"] + ret(5) +
     ["label/labelref label=409", ld(P, "a"), ld(P, "b"), "op22/plain", "jf/jump v1=410"] +
     ret(-1) + ["label/labelref label=410", ld(P, "n")] + RET,
     "  if (a > b) goto l;\n  if ((n & 1) != 0) goto l;\n  return 5;\n"
     "l:\n  if (a < b) return -1;\n  return n;")

if __name__ == "__main__":
    main(level=3, args=ARGS)
