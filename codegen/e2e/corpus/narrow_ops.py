#!/usr/bin/python3
"""Operations on widened 1- and 2-byte values: comparisons of two narrow
values (signed, unsigned, a sign extension seen unsigned), comparisons with
constants that fit the narrow width and that do not, arithmetic and logic
stored back narrow, and narrowed values of wider ones whose dropped bits are
known zero. With --twin: the same procedures in C and the comparison."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import k, ld, main, proc, st  # noqa: E402

ARGS = ("{0, 0, 0}, {1, 127, 3}, {5, -7, 10}, {-3, 9, 64}, {1000, -128, 17}, {7, 126, 1}, "
        "{2, 255, -5}, {3, 32767, 127}, {-32768, -1, 2}, {128, 129, 200}, {-1, 255, 65535}, "
        "{65536, 32768, -32769}, {300, 44, -300}")

RET = ["callval/value dtype=5 size=4", "ret/plain"]


def cvt(size, dtype=5):
    return "cvt/convert word=%d byte=%d" % (size, dtype)


def widen(p, v, dtype=5, to=5):
    return [ld(p, v), cvt(4, to if to is not None else dtype)]


def kn(v, size=2, dtype=5):
    return "const/value v1=%d dtype=%d size=%d" % (v, dtype, size)


def bits(terms):
    """The sum of terms[i] << i: each term a list of records of a 0/1 value."""
    out = []
    for i, t in enumerate(terms):
        out += t + [k(1 << i), "mul/plain"]
        if i:
            out.append("add/plain")
    return out


def setup(p, names, size, dtype, sources):
    out = []
    for n, s in zip(names, sources):
        out += [ld(p, s), cvt(size, dtype), st(p, n)]
    return out


# Signed chars compared with each other and with constants.
P = "no_schar"
proc(P, ["a", "b", "n"], [("c", 5, 1), ("d", 5, 1)],
     setup(P, ["c", "d"], 1, 5, ["a", "b"]) +
     bits([widen(P, "c") + widen(P, "d") + ["op22/plain"],
           widen(P, "c") + widen(P, "d") + ["op19/plain"],
           widen(P, "c") + widen(P, "d") + ["op18/plain"],
           widen(P, "c") + [k(100), "op22/plain"],
           widen(P, "c") + [k(-1), "op18/plain"],
           widen(P, "c") + [k(300), "op22/plain"],
           widen(P, "c") + [k(-200), "op20/plain"],
           widen(P, "d") + [k(-128), "op21/plain"]]) + RET,
     """  signed char c = (signed char)a, d = (signed char)b;
  return (c < d) + (c >= d) * 2 + (c == d) * 4 + (c < 100) * 8 + (c == -1) * 16 +
         (c < 300) * 32 + (c > -200) * 64 + (d <= -128) * 128;""")

# Unsigned chars, and signed chars seen as unsigned ints.
P = "no_uchar"
proc(P, ["a", "b", "n"], [("u", 6, 1), ("v", 6, 1), ("c", 5, 1), ("d", 5, 1)],
     setup(P, ["u", "v"], 1, 6, ["a", "b"]) + setup(P, ["c", "d"], 1, 5, ["a", "n"]) +
     bits([widen(P, "u", 6) + widen(P, "v", 6) + ["op22/plain"],
           widen(P, "u", 6) + widen(P, "v", 6) + ["op21/plain"],
           widen(P, "u", 6) + [k(200), "op20/plain"],
           widen(P, "u", 6) + [k(255), "op18/plain"],
           widen(P, "u", 6) + [k(-1), "op18/plain"],
           widen(P, "c", 5, 6) + widen(P, "d", 5, 6) + ["op22/plain"],
           widen(P, "c", 5, 6) + widen(P, "d", 5, 6) + ["op19/plain"],
           widen(P, "c", 5, 6) + [k(5), "op22/plain"],
           widen(P, "u", 6, 6) + widen(P, "v", 6, 6) + ["op20/plain"]]) + RET,
     """  unsigned char u = (unsigned char)a, v = (unsigned char)b;
  signed char c = (signed char)a, d = (signed char)n;
  return (u < v) + (u <= v) * 2 + (u > 200) * 4 + (u == 255) * 8 + (u == -1) * 16 +
         ((unsigned)c < (unsigned)d) * 32 + ((unsigned)c >= (unsigned)d) * 64 +
         ((unsigned)c < 5u) * 128 + ((unsigned)u > (unsigned)v) * 256;""")

# Shorts: arithmetic and logic stored back narrow, compared in a loop.
P = "no_short"
proc(P, ["a", "b", "n"], [("h", 5, 2), ("g", 5, 2), ("e", 5, 2), ("i", 5, 4), ("s", 5, 4)],
     setup(P, ["h", "g"], 2, 5, ["a", "b"]) +
     widen(P, "h") + widen(P, "g") + ["add/plain", cvt(2), st(P, "e")] +
     widen(P, "e") + widen(P, "g") + ["mul/plain", cvt(2), st(P, "h")] +
     widen(P, "h") + widen(P, "e") + ["xor/plain", cvt(2), st(P, "g")] +
     widen(P, "g") + [k(0x1F0), "or/plain", cvt(2), st(P, "e")] +
     [k(0), st(P, "s"), k(0), st(P, "i"), "label/labelref label=501",
      ld(P, "s")] + widen(P, "h") + widen(P, "g") + ["op22/plain", "add/plain", st(P, "s"),
                                                     ld(P, "s")] + widen(P, "e") +
     ["add/plain", st(P, "s")] +
     widen(P, "h") + [k(1237), "add/plain", cvt(2), st(P, "h"),
                      ld(P, "i"), k(1), "add/plain", st(P, "i"),
                      ld(P, "i"), k(12), "op22/plain", "jt/jump v1=501",
                      ld(P, "s")] + widen(P, "h") + ["add/plain"] + widen(P, "g") +
     [k(3), "mul/plain", "add/plain"] + widen(P, "e") + [k(7), "mul/plain", "add/plain"] + RET,
     """  short h = (short)a, g = (short)b, e;
  int i, s;
  e = (short)(h + g);
  h = (short)((unsigned)e * (unsigned)g);
  g = (short)(h ^ e);
  e = (short)(g | 0x1F0);
  s = 0;
  i = 0;
  do {
    s += h < g;
    s += e;
    h = (short)(h + 1237);
    i++;
  } while (i < 12);
  return (int)((unsigned)s + (unsigned)h + (unsigned)g * 3u + (unsigned)e * 7u);""")

# Chars: arithmetic stored back, and logic read wide.
P = "no_char_ops"
proc(P, ["a", "b", "n"], [("c", 5, 1), ("d", 5, 1), ("e", 5, 1), ("u", 6, 1), ("f", 5, 1),
                          ("h", 5, 2)],
     setup(P, ["c", "d"], 1, 5, ["a", "b"]) + setup(P, ["u"], 1, 6, ["n"]) +
     widen(P, "c") + widen(P, "d") + ["add/plain", cvt(1), st(P, "e")] +
     widen(P, "e") + widen(P, "d") + ["sub/plain", cvt(1), st(P, "c")] +
     widen(P, "c") + widen(P, "e") + ["mul/plain", cvt(1), st(P, "d")] +
     widen(P, "u", 6) + [k(93), "add/plain", cvt(1, 6), st(P, "u")] +
     widen(P, "d") + [k(77), "add/plain", cvt(1), st(P, "f")] +
     widen(P, "e") + ["neg/plain", cvt(2), st(P, "h")] +
     widen(P, "c") + widen(P, "d") + ["and/plain"] +
     widen(P, "e") + [k(0x70), "or/plain", k(1000), "mul/plain", "add/plain"] +
     widen(P, "c") + widen(P, "e") + ["xor/plain", k(100000), "mul/plain", "add/plain"] +
     widen(P, "u", 6) + [k(3), "mul/plain", "add/plain"] +
     widen(P, "f") + [k(10000000), "mul/plain", "add/plain"] + widen(P, "h") + ["add/plain"] +
     RET,
     """  signed char c = (signed char)a, d = (signed char)b, e;
  unsigned char u = (unsigned char)n;
  e = (signed char)(c + d);
  c = (signed char)(e - d);
  d = (signed char)((unsigned)c * (unsigned)e);
  signed char f;
  short h;
  u = (unsigned char)(u + 93);
  f = (signed char)(d + 77);
  h = (short)-e;
  return (int)((unsigned)(c & d) + (unsigned)(e | 0x70) * 1000u +
               (unsigned)(c ^ e) * 100000u + (unsigned)u * 3u + (unsigned)f * 10000000u +
               (unsigned)h);""")

# Narrow views of wider values whose dropped bits are known zero.
P = "no_masked"
proc(P, ["a", "b", "n"], [("h", 5, 2)],
     bits([[ld(P, "a"), k(0x7FF), "and/plain", cvt(2), ld(P, "b"), k(0x7FF), "and/plain",
            cvt(2), "op22/plain"],
           [ld(P, "a"), k(0xFFFF), "and/plain", cvt(2), ld(P, "b"), k(0xFFFF), "and/plain",
            cvt(2), "op18/plain"],
           [ld(P, "a"), k(0xFFFF), "and/plain", cvt(2), ld(P, "b"), k(0xFFFF), "and/plain",
            cvt(2), "op22/plain"],
           [ld(P, "a"), k(0xFF), "and/plain", cvt(2), kn(100), "op20/plain"],
           [ld(P, "n"), k(0xFFFF), "and/plain", cvt(2), kn(-1), "op18/plain"]]) +
     [ld(P, "a"), k(0xFFF), "and/plain", cvt(2), cvt(4), ld(P, "b"), k(0xFFF), "and/plain",
      cvt(2), cvt(4), "add/plain", cvt(2), st(P, "h")] +
     widen(P, "h") + [k(1000), "mul/plain", "add/plain"] + RET,
     """  short h;
  int r = ((short)(a & 0x7FF) < (short)(b & 0x7FF)) + ((short)(a & 0xFFFF) == (short)(b & 0xFFFF)) * 2 +
          ((short)(a & 0xFFFF) < (short)(b & 0xFFFF)) * 4 + ((short)(a & 0xFF) > 100) * 8 +
          ((short)(n & 0xFFFF) == -1) * 16;
  h = (short)((short)(a & 0xFFF) + (short)(b & 0xFFF));
  return (int)((unsigned)r + (unsigned)h * 1000u);""")

if __name__ == "__main__":
    main(args=ARGS)
