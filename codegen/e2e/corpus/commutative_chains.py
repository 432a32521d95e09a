#!/usr/bin/python3
"""Chains of one associative operator whose leaves are used unequally often:
products, differences, sums and exclusive ors shared by two chains, a
parameter read four times, and a sum stored back where one operand was
loaded from. With --twin: the same procedures in C and the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import RET, elem, k, ld, main, proc  # noqa: E402

ARGS = ("{0, 0, 0}, {1, 2, 3}, {2, 1, 4}, {5, -7, 10}, {-7, 5, 11}, {-3, -3, 64}, "
        "{2147483647, -2147483647 - 1, 1}, {1000, 3, 17}, {7, 7, 1}")

# The C twins compute in unsigned arithmetic, which wraps as the unit does.
U = "  unsigned A = (unsigned)a, B = (unsigned)b, N = (unsigned)n;\n"


def prod(p):
    return [ld(p, "a"), ld(p, "b"), "mul/plain"]


# ((a + n) + a*b) ^ ((b + n) + a*b): the product is read by both sums.
P = "shared_product"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), ld(P, "n"), "add/plain"] + prod(P) + ["add/plain",
      ld(P, "b"), ld(P, "n"), "add/plain"] + prod(P) + ["add/plain", "xor/plain"] + RET,
     U + "  return (int)(((A + N) + A * B) ^ ((B + N) + A * B));")

# (n + 3) + (a - b) * ((a - b) + n): the difference is read twice.
P = "shared_difference"
proc(P, ["a", "b", "n"], [],
     [ld(P, "n"), k(3), "add/plain", ld(P, "a"), ld(P, "b"), "sub/plain",
      ld(P, "a"), ld(P, "b"), "sub/plain", ld(P, "n"), "add/plain", "mul/plain",
      "add/plain"] + RET,
     U + "  return (int)((N + 3) + (A - B) * ((A - B) + N));")

# t = ((a & n) & (a + b)) | ((b & n) & (a + b)) with the sum shared.
P = "shared_sum_and"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), ld(P, "n"), "and/plain", ld(P, "a"), ld(P, "b"), "add/plain", "and/plain",
      ld(P, "b"), ld(P, "n"), "and/plain", ld(P, "a"), ld(P, "b"), "add/plain", "and/plain",
      "or/plain"] + RET,
     U + "  return (int)(((A & N) & (A + B)) | ((B & N) & (A + B)));")

# arr[n & 63] = arr[n & 63] + (a * b + b): the sum goes where one operand was
# loaded from, and its chain keeps its order so that it adds to memory.
P = "in_place"
proc(P, ["a", "b", "n"], [],
     elem(P, [ld(P, "n")]) + elem(P, [ld(P, "n")]) +
     ["iload/typed dtype=5", ld(P, "a"), ld(P, "b"), "mul/plain", ld(P, "b"), "add/plain",
      "add/plain", "istore/typed dtype=5", ld(P, "b")] + RET,
     U + "  t_arr[N & 63] = (int)((unsigned)t_arr[N & 63] + (A * B + B));\n  return (int)B;")

# (a*b + (a-n)*b) + n, with n read twice more: the most used leaf goes deepest.
P = "often_read"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), ld(P, "b"), "mul/plain", ld(P, "a"), ld(P, "n"), "sub/plain", ld(P, "b"),
      "mul/plain", "add/plain", ld(P, "n"), "add/plain", ld(P, "n"), ld(P, "n"), "mul/plain",
      "xor/plain"] + RET,
     U + "  return (int)(((A * B + (A - N) * B) + N) ^ (N * N));")

# (a*7 + b*9 + (a ^ b)) + ((a ^ b) & n): the exclusive or read twice.
P = "often_computed"
proc(P, ["a", "b", "n"], [],
     [ld(P, "a"), k(7), "mul/plain", ld(P, "b"), k(9), "mul/plain", "add/plain",
      ld(P, "a"), ld(P, "b"), "xor/plain", "add/plain",
      ld(P, "a"), ld(P, "b"), "xor/plain", ld(P, "n"), "and/plain", "add/plain"] + RET,
     U + "  return (int)((A * 7 + B * 9 + (A ^ B)) + ((A ^ B) & N));")

if __name__ == "__main__":
    main(level=3, args=ARGS)
