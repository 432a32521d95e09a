#!/usr/bin/python3
"""Branches around one step of a variable (if c, x = x + 1 or x - 1) and
around a choice of two constants (if c, x = K1 else x = K2): one apart, equal,
with a base of 0, 1, -1 or another, with chars and shorts, in loops, and
shapes that must stay branches (constants two apart, a costly condition, a
step of another variable). With --twin: the same procedures in C and the
comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import k, ld, main, proc, st  # noqa: E402

ARGS = ("{0, 0, 0}, {1, 2, 3}, {5, -7, 10}, {-3, 9, 64}, {1000, 3, 17}, {7, 7, 1}, "
        "{2, 4, 40}, {-1, -1, -1}, {2147483647, -2147483647, 5}")

RET = ["callval/value dtype=5 size=4", "ret/plain"]
# W-code relation operators: A B opN, read as A rel B.
REL = {"==": 18, ">=": 19, ">": 20, "<=": 21, "<": 22, "!=": 23}


def rel(p, a, op, b):
    return [ld(p, a), ld(p, b) if isinstance(b, str) else k(b), "op%d/plain" % REL[op]]


def step(p, v, d, size=4):
    if size == 4:
        return [ld(p, v), k(d), "add/plain", st(p, v)]
    return [ld(p, v), "cvt/convert word=4 byte=5", k(d), "add/plain",
            "cvt/convert word=%d byte=5" % size, st(p, v)]


def kk(v, size):
    return k(v) if size == 4 else "const/value v1=%d dtype=5 size=%d" % (v, size)


def choose(p, cond, x, k1, k2, lab, size=4, taken="jt"):
    """if (cond) x = k2 else x = k1, written as a branch to the k2 store
    (jt: taken when cond holds; jf: taken when it does not)."""
    return cond + ["%s/jump v1=%d" % (taken, lab), kk(k1, size), st(p, x),
                   "jmp/jump v1=%d" % (lab + 1), "label/labelref label=%d" % lab, kk(k2, size),
                   st(p, x), "label/labelref label=%d" % (lab + 1)]


def skip_step(p, cond, x, d, lab, size=4, taken="jt"):
    """if (!cond) x += d (jt) or if (cond) x += d (jf)."""
    return cond + ["%s/jump v1=%d" % (taken, lab)] + step(p, x, d, size) + [
        "label/labelref label=%d" % lab]


def result(p, names):
    out = [ld(p, names[0])]
    if len(names) > 0:
        out.append("cvt/convert word=4 byte=5")
    for i, n in enumerate(names[1:]):
        out += [ld(p, n), "cvt/convert word=4 byte=5", k(7 ** (i + 1)), "mul/plain", "add/plain"]
    return out + RET


# Steps skipped by a branch, up and down, both branch senses.
P = "bs_steps"
proc(P, ["a", "b", "n"], ["x", "y", "z", "w"],
     [ld(P, "n"), st(P, "x"), ld(P, "n"), st(P, "y"), k(0), st(P, "z"), k(10), st(P, "w")] +
     skip_step(P, rel(P, "a", "<", "b"), "x", 1, 11) +
     skip_step(P, rel(P, "a", "==", 5), "y", -1, 12) +
     skip_step(P, rel(P, "a", ">=", "b"), "z", 1, 13, taken="jf") +
     skip_step(P, [ld(P, "b"), k(4), "and/plain"], "w", -1, 14) +
     skip_step(P, [ld(P, "a")], "w", 1, 15, taken="jf") +
     result(P, ["x", "y", "z", "w"]),
     """  int x = n, y = n, z = 0, w = 10;
  if (!(a < b)) x++;
  if (!(a == 5)) y--;
  if (a >= b) z++;
  if (!(b & 4)) w--;
  if (a) w++;
  return (int)((unsigned)x + (unsigned)y * 7u + (unsigned)z * 49u + (unsigned)w * 343u);""")

# Choices of two constants.
P = "bs_choose"
proc(P, ["a", "b", "n"], ["p", "q", "r", "s", "t", "u"],
     choose(P, rel(P, "a", "<", "b"), "p", 3, 4, 21) +
     choose(P, rel(P, "a", ">", 0), "q", 1, 0, 23) +
     choose(P, rel(P, "b", "!=", "n"), "r", 0, 1, 25, taken="jf") +
     choose(P, rel(P, "n", "<=", 10), "s", -1, -2, 27) +
     choose(P, rel(P, "a", "==", "b"), "t", 9, 9, 29) +
     choose(P, [ld(P, "n"), k(3), "and/plain"], "u", 2, 1, 31) +
     result(P, ["p", "q", "r", "s", "t", "u"]),
     """  int p = a < b ? 4 : 3, q = a > 0 ? 0 : 1, r = b != n ? 0 : 1, s = n <= 10 ? -2 : -1;
  int t = 9, u = (n & 3) ? 1 : 2;
  return (int)((unsigned)p + (unsigned)q * 7u + (unsigned)r * 49u + (unsigned)s * 343u +
               (unsigned)t * 2401u + (unsigned)u * 16807u);""")

# Shapes that stay branches.
P = "bs_kept"
proc(P, ["a", "b", "n"], ["p", "x", "y"],
     [ld(P, "n"), st(P, "x"), k(0), st(P, "y")] +
     choose(P, rel(P, "a", "<", "b"), "p", 3, 5, 41) +
     [ld(P, "a"), ld(P, "b"), k(7), "and/plain", k(1), "add/plain", "div/plain", k(2),
      "op%d/plain" % REL[">"], "jt/jump v1=43"] + step(P, "x", 1) +
     ["label/labelref label=43"] +
     [ld(P, "a"), k(0), "op%d/plain" % REL["<"], "jt/jump v1=44", ld(P, "x"), k(1), "add/plain",
      st(P, "y"), "label/labelref label=44"] +
     result(P, ["p", "x", "y"]),
     """  int p = a < b ? 5 : 3, x = n, y = 0;
  if (!(a / ((b & 7) + 1) > 2)) x++;
  if (!(a < 0)) y = x + 1;
  return (int)((unsigned)p + (unsigned)x * 7u + (unsigned)y * 49u);""")

# Chars and shorts, and the shapes inside a loop.
P = "bs_narrow_loop"
proc(P, ["a", "b", "n"], [("c", 5, 1), ("h", 5, 2), "i", "s", "m"],
     [k(0), st(P, "c"), "const/value v1=100 dtype=5 size=2", st(P, "h"), k(0), st(P, "i"),
      k(0), st(P, "s"), "label/labelref label=51"] +
     skip_step(P, [ld(P, "i"), k(3), "and/plain"], "c", 1, 52, size=1) +
     skip_step(P, rel(P, "i", "<", "a"), "h", -1, 53, size=2) +
     choose(P, rel(P, "i", ">", "b"), "m", 5, 6, 54) +
     [ld(P, "s"), ld(P, "m"), "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), k(12), "op%d/plain" % REL["<"],
      "jt/jump v1=51"] +
     result(P, ["c", "h", "s"]),
     """  signed char c = 0;
  short h = 100;
  int i = 0, s = 0, m;
  do {
    if (!(i & 3)) c = (signed char)(c + 1);
    if (!(i < a)) h = (short)(h - 1);
    m = i > b ? 6 : 5;
    s += m;
    i++;
  } while (i < 12);
  return (int)((unsigned)c + (unsigned)h * 7u + (unsigned)s * 49u);""")

if __name__ == "__main__":
    main(args=ARGS)
