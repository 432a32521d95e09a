#!/usr/bin/python3
"""Counted one-block loops: short ones that unroll completely, long ones that
unroll by a factor with the rest peeled off, copy and fill loops over
elements of 1, 2, 4 and 8 bytes, fills that no byte fill can do, and loops
whose counter is read after them. With --twin: the same procedures in C and
the comparison of results and arrays."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loop_units import PROCS, ld, proc, st  # noqa: E402

# name, element size; f64 and f64b hold doubles
ARRAYS = [("c8", 1), ("c8b", 1), ("h16", 2), ("h16b", 2), ("w32", 4), ("w32b", 4),
          ("d64", 8), ("f64", 8), ("f64b", 8)]
CTYPE = {1: "signed char", 2: "short", 4: "int", 8: "long long"}


def ctype(array):
    return "double" if array.startswith("f") else CTYPE[dict(ARRAYS)[array]]


def dtype(array):
    return 11 if array.startswith("f") else 5


def k(v, size=4):
    if size == 8:
        return "const/value v1=%d v2=%d dtype=5 size=8" % (v, -1 if v < 0 else 0)
    return "const/value v1=%d dtype=5 size=%d" % (v, size)


def elem(p, array, size):
    return ["addr/sym sym=$%s" % array, ld(p, "i"), k(size), "mul/plain", "aadd/plain"]


def iload(size, dt=5):
    return "iload/value dtype=%d size=%d" % (dt, size)


def istore(size, dt=5):
    return "istore/value dtype=%d size=%d" % (dt, size)


def counted(p, first, last, step, body, tail):
    """i = first; do { body; i += step } while (i <= last) (>= for a negative step)."""
    rel = "op21/plain" if step > 0 else "op19/plain"
    return ([k(first), st(p, "i"), "label/labelref label=1"] + body +
            [ld(p, "i"), k(step), "add/plain", st(p, "i"), ld(p, "i"), k(last), rel,
             "jt/jump v1=1"] + tail + ["ret/plain"])


def result(p, v):
    return [ld(p, v), "callval/value dtype=5 size=4"]


def c_loop(first, last, step, body):
    cmp = "<=" if step > 0 else ">="
    return "  i = %d;\n  do {\n%s\n    i += %d;\n  } while (i %s %d);" % (first, body, step, cmp,
                                                                         last)


# s = 0; for i = 1 to TRIPS: s += i * a ^ 5; return s
for name, trips in (("full10", 10), ("part100", 100), ("part97", 97), ("full1", 1)):
    P = name
    proc(P, ["a"], ["i", "s"],
         [k(0), st(P, "s")] +
         counted(P, 1, trips, 1,
                 [ld(P, "s"), ld(P, "i"), ld(P, "a"), "mul/plain", k(5), "xor/plain", "add/plain",
                  st(P, "s")], result(P, "s")),
         "  int i, s = 0;\n" +
         c_loop(1, trips, 1, "    s = (int)((unsigned)s + ((unsigned)i * (unsigned)a ^ 5u));") +
         "\n  return s;")

# Counters read after the loop: complete (7 trips by 3) and partial (by 2 down from 90).
P = "after7"
proc(P, ["a"], ["i", "s"],
     [k(0), st(P, "s")] +
     counted(P, 2, 20, 3, [ld(P, "s"), ld(P, "i"), "add/plain", ld(P, "a"), "xor/plain",
                           st(P, "s")],
             [ld(P, "i"), k(1000), "mul/plain", ld(P, "s"), "add/plain",
              "callval/value dtype=5 size=4"]),
     "  int i, s = 0;\n" + c_loop(2, 20, 3, "    s = (s + i) ^ a;") +
     "\n  return (int)((unsigned)i * 1000u + (unsigned)s);")

P = "after_down"
proc(P, ["a"], ["i", "s"],
     [k(0), st(P, "s")] +
     counted(P, 90, 3, -2, [ld(P, "s"), ld(P, "i"), ld(P, "a"), "mul/plain", "add/plain",
                            st(P, "s")] +
             elem(P, "w32", 4) + [ld(P, "s"), istore(4)],
             [ld(P, "i"), k(1000), "mul/plain", ld(P, "s"), "add/plain",
              "callval/value dtype=5 size=4"]),
     "  int i, s = 0;\n" +
     c_loop(90, 3, -2, "    s = (int)((unsigned)s + (unsigned)i * (unsigned)a);\n"
            "    t_w32[i] = s;") +
     "\n  return (int)((unsigned)i * 1000u + (unsigned)s);")

# Copies dst[i] = src[i] for i = 1 to 100 (and down from 100 to 1); they return i.
for dst, src in (("c8", "c8b"), ("h16", "h16b"), ("w32", "w32b"), ("f64", "f64b")):
    size, dt = dict(ARRAYS)[dst], dtype(dst)
    for down in (False, True):
        P = "copy%d%s" % (size * 8, "_down" if down else "")
        body = elem(P, dst, size) + elem(P, src, size) + [iload(size, dt), istore(size, dt)]
        first, last, step = (100, 1, -1) if down else (1, 100, 1)
        proc(P, [], ["i"], counted(P, first, last, step, body, result(P, "i")),
             "  int i;\n" + c_loop(first, last, step, "    t_%s[i] = t_%s[i];" % (dst, src)) +
             "\n  return i;")

# Fills dst[i] = VALUE for i = 3 to 90: byte-repeating values, a byte from a
# parameter, and values no byte fill gives.
for dst, value in (("c8", None), ("h16", 0), ("h16", -1), ("w32", 0), ("d64", 0), ("w32", 5),
                   ("h16", 0x101), ("h16", 0x102), ("d64", -1)):
    size = dict(ARRAYS)[dst]
    tag = "p" if value is None else ("m1" if value < 0 else str(value))
    P = "fill%d_%s" % (size * 8, tag)
    if value is None:
        stored, cval = [ld(P, "a")], "a"
        params = ["a"]
    else:
        stored, cval = [k(value, size)], str(value)
        params = []
    body = elem(P, dst, size) + stored + [istore(size)]
    proc(P, params, ["i"], counted(P, 3, 90, 1, body, result(P, "i")),
         "  int i;\n" + c_loop(3, 90, 1, "    t_%s[i] = (%s)%s;" % (dst, CTYPE[size], cval)) +
         "\n  return i;")


def unit():
    out = ["options lang=5 level=1", "type type=&t4 size=4 dtype=5"]
    for name, params, local_names, _, _ in PROCS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        for p in params:
            out.append('declare sym=$%s_%s class=2 dtype=5 size=4 owner=$%s name="%s"' %
                       (name, p, name, p))
        for v in local_names:
            out.append('declare sym=$%s_%s class=1 dtype=5 size=4 align=4 owner=$%s name="%s"' %
                       (name, v, name, v))
    for array, size in ARRAYS:
        out.append('declare sym=$%s class=6 dtype=13 size=%d align=%d name="%s"' %
                   (array, 128 * size, size, array))
    for name, _, _, _, _ in PROCS:
        out.append("entry sym=$%s linkage=31 type=&t4" % name)
    out.append("file w")
    for name, params, _, w, _ in PROCS:
        out.append("entry/sym sym=$%s" % name)
        out += ["parm/sym sym=$%s_%s" % (name, p) for p in params]
        out += w
        out.append("exit/plain")
    return "\n".join(out)


def twin():
    out = ["#include <stdio.h>", "#include <string.h>"]
    for array, size in ARRAYS:
        out.append("%s %s[128];" % (ctype(array), array))
        out.append("static %s t_%s[128];" % (ctype(array), array))
    for name, params, _, _, c in PROCS:
        plist = ", ".join("int " + p for p in params) or "void"
        out.append("int %s(%s);" % (name, ", ".join("int" for _ in params) or "void"))
        out.append("static int t_%s(%s) {\n%s\n}" % (name, plist, c))
    out.append("static void set(int c) {")
    for array, size in ARRAYS:
        out.append("  for (int e = 0; e < 128; ++e) %s[e] = t_%s[e] = (%s)(e * %d - c * 3);" %
                   (array, array, ctype(array), 7 + size))
    out.append("}")
    out.append("static int same(void) {\n  return 1")
    for array, _ in ARRAYS:
        out.append("    && !memcmp(%s, t_%s, sizeof %s)" % (array, array, array))
    out.append("    ;\n}")
    out.append("static const int args[] = {0, 1, -7, 1000, 77};")
    out.append("int main(void) {\n  int bad = 0;\n"
               "  for (unsigned c = 0; c < sizeof args / sizeof args[0]; ++c) {")
    for name, params, _, _, _ in PROCS:
        a = ", ".join("args[c]" for _ in params)
        out.append("    set((int)c);\n"
                   "    {\n      int got = %s(%s), want = t_%s(%s);\n"
                   "      printf(\"%s %%d\\n\", got);\n"
                   "      if (got != want || !same()) {\n"
                   "        printf(\"MISMATCH %s: C gives %%d\\n\", want);\n        bad = 1;\n"
                   "      }\n    }" % (name, a, name, a, name, name))
    out.append("  }\n  return bad;\n}")
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if sys.argv[1:] == ["--twin"] else unit())
