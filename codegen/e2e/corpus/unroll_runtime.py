#!/usr/bin/python3
"""Counted loops whose trip count is known only at run time, behind the test
that skips them when they would run no trip: fills and copies up and down to a
run-time bound, sums whose bounds are multiples of a power of two (by a
multiply or a left shift, stepping by 1, 2 and -1), counts that are no such
multiple, a loop without that test, counts near the edges of a 4-byte
integer; loops over addresses of one array; loops calling a routine. Each
procedure takes one argument, from which it derives its bound, and returns a
value; with --twin: the same procedures in C and the comparison of results
and arrays."""
import sys

# name, element size
ARRAYS = [("c8", 1), ("c8b", 1), ("h16", 2), ("h16b", 2), ("w32", 4), ("w32b", 4)]
CTYPE = {1: "signed char", 2: "short", 4: "int"}
# Arguments: counts 0, 1, 2, a multiple of 4 and 8 and not, the largest
# masked values, negative and extreme values.
ARGS = [0, 1, 2, 3, 4, 7, 8, 9, 31, 100, 127, -1, -8, 2147483647, -2147483648]

PROCS = []  # (name, locals as (name, dtype[, size]), W-code, C body)


def k(v, size=4):
    return "const/value v1=%d dtype=5 size=%d" % (v, size)


def ld(p, v):
    return "load/sym sym=$%s_%s" % (p, v)


def st(p, v):
    return "store/sym sym=$%s_%s" % (p, v)


def elem(p, array, size, index="i"):
    return ["addr/sym sym=$%s" % array, ld(p, index), k(size), "mul/plain", "aadd/plain"]


def proc(name, local_names, w, c):
    PROCS.append((name, [v if isinstance(v, tuple) else (v, 5) for v in local_names], w, c))


def local_type(v):
    """(name, data type, size) of a local given as a name, (name, dtype) or the triple."""
    return (v + (4,))[:3] if len(v) == 2 else v


def ret(p, v):
    return [ld(p, v), "callval/value dtype=5 size=4", "ret/plain"]


# Relations: A B opN is A rel B.
REL = {"==": 18, ">=": 19, ">": 20, "<=": 21, "<": 22, "!=": 23}


def guarded(p, start, bound, cont, step, body, guard=True, labels=(1, 2)):
    """i = START; if (!(i CONT BOUND')) skip; do { BODY; i += STEP } while (i CONT BOUND).
    START and BOUND are W-code lists; the guard tests the start against the bound
    before the first trip, as a front end writes a counted loop."""
    skip = {"<=": ">", "<": ">=", ">=": "<", ">": "<="}[cont]
    w = start + [st(p, "i")]
    if guard:
        w += [ld(p, "i")] + bound + ["op%d/plain" % REL[skip], "jt/jump v1=%d" % labels[1]]
    w += ["label/labelref label=%d" % labels[0]] + body
    w += [ld(p, "i"), k(step), "add/plain", st(p, "i"), ld(p, "i")] + bound
    w += ["op%d/plain" % REL[cont], "jt/jump v1=%d" % labels[0],
          "label/labelref label=%d" % labels[1]]
    return w


def c_guarded(start, bound, cont, step, body, guard=True):
    head = "  i = %s;\n" % start
    loop = "  do {\n%s\n    i += %d;\n  } while (i %s %s);" % (body, step, cont, bound)
    if guard:
        return head + "  if (i %s %s) {\n%s\n  }" % (cont, bound, loop)
    return head + loop


# Fills and copies from a start to a run-time bound n = a & 127.
for name, dst, src, first, down in (("rfill32", "w32", None, 1, False),
                                    ("rfill8_var", "c8", "a", 0, False),
                                    ("rcopy8", "c8", "c8b", 2, False),
                                    ("rcopy32", "w32", "w32b", 0, False),
                                    ("rcopy16_down", "h16", "h16b", 0, True),
                                    ("rfill16_down", "h16", None, 3, True)):
    P = name
    size = dict(ARRAYS)[dst]
    if src is None:
        value_w, value_c = [k(0, size)], "0"
    elif src == "a":
        value_w, value_c = [ld(P, "a")], "(%s)a" % CTYPE[size]
    else:
        value_w, value_c = elem(P, src, size) + ["iload/value dtype=5 size=%d" % size], \
            "t_%s[i]" % src
    body = elem(P, dst, size) + value_w + ["istore/value dtype=5 size=%d" % size]
    pre = [ld(P, "a"), k(127), "and/plain", st(P, "n")]
    if down:
        w = guarded(P, [ld(P, "n")], [k(first)], ">=", -1, body)
        c = c_guarded("n", str(first), ">=", -1, "    t_%s[i] = %s;" % (dst, value_c))
    else:
        w = guarded(P, [k(first)], [ld(P, "n")], "<=", 1, body)
        c = c_guarded(str(first), "n", "<=", 1, "    t_%s[i] = %s;" % (dst, value_c))
    proc(P, ["i", "n"], pre + w + ret(P, "i"), "  int i, n = a & 127;\n" + c + "\n  return i;")

# Sums to bounds that are multiples of a power of two: n = (a & 15) * 4 or
# (a & 15) << 3, up by 1 or 2, down by 1; and bounds that are no such multiple.
SUMS = [
    # name, bound W-code, bound C, start, relation, step
    ("rsum_mul4", [k(4), "mul/plain"], "* 4", "0", "<", 1),
    ("rsum_shl3", [k(3), "shl/plain"], "<< 3", "0", "<", 1),
    ("rsum_step2", [k(8), "mul/plain"], "* 8", "0", "<", 2),
    ("rsum_from1", [k(4), "mul/plain"], "* 4", "1", "<=", 1),
    ("rsum_odd", [k(4), "mul/plain", k(1), "add/plain"], "* 4 + 1", "0", "<", 1),
    ("rsum_mul3", [k(3), "mul/plain"], "* 3", "0", "<", 1),
]
for name, scale_w, scale_c, start, cont, step in SUMS:
    P = name
    body = [ld(P, "s"), k(3), "mul/plain", ld(P, "i"), "xor/plain", ld(P, "a"), "add/plain",
            st(P, "s")]
    pre = [k(0), st(P, "s"), ld(P, "a"), k(15), "and/plain"] + scale_w + [st(P, "n")]
    w = guarded(P, [k(int(start))], [ld(P, "n")], cont, step, body)
    c = c_guarded(start, "n", cont, step,
                  "    s = (int)(((unsigned)s * 3u ^ (unsigned)i) + (unsigned)a);")
    proc(P, ["i", "n", "s"], pre + w + [ld(P, "i"), k(1000), "mul/plain", ld(P, "s"), "add/plain",
                                        "callval/value dtype=5 size=4", "ret/plain"],
         "  int i, s = 0, n = (int)((unsigned)(a & 15) %s);\n" % scale_c.replace("* ", "* ") + c +
         "\n  return (int)((unsigned)i * 1000u + (unsigned)s);")

# Down from n - 1 to 0, n = (a & 15) * 4; the same without the guard (it runs once
# when n is 0, so it must stay a loop of one trip at a time).
for name, guard in (("rsum_down", True), ("rsum_unguarded", False)):
    P = name
    body = [ld(P, "s"), k(5), "mul/plain", ld(P, "i"), "add/plain", st(P, "s")]
    pre = [k(0), st(P, "s"), ld(P, "a"), k(15), "and/plain", k(4), "mul/plain", st(P, "n")]
    w = guarded(P, [ld(P, "n"), k(-1), "add/plain"], [k(0)], ">=", -1, body, guard)
    c = c_guarded("n - 1", "0", ">=", -1, "    s = (int)((unsigned)s * 5u + (unsigned)i);", guard)
    proc(P, ["i", "n", "s"], pre + w + [ld(P, "s"), ld(P, "i"), "xor/plain",
                                        "callval/value dtype=5 size=4", "ret/plain"],
         "  int i, s = 0, n = (a & 15) * 4;\n" + c + "\n  return s ^ i;")

# Near the edges: from INT_MIN + (a & 7) * 8 below INT_MIN + 64, and from
# INT_MAX - 127 up to INT_MAX - 64 + (a & 7) * 8.
P = "redge_low"
body = [ld(P, "s"), ld(P, "i"), "xor/plain", k(7), "add/plain", st(P, "s")]
pre = [k(0), st(P, "s")]
w = guarded(P, [ld(P, "a"), k(7), "and/plain", k(8), "mul/plain", k(-2147483648), "add/plain"],
            [k(-2147483648 + 64)], "<", 1, body)
c = c_guarded("(int)((unsigned)((a & 7) * 8) + 0x80000000u)", "-2147483647 - 1 + 64", "<", 1,
              "    s = (int)(((unsigned)s ^ (unsigned)i) + 7u);")
proc(P, ["i", "s"], pre + w + [ld(P, "s"), ld(P, "i"), "add/plain",
                                "callval/value dtype=5 size=4", "ret/plain"],
     "  int i, s = 0;\n" + c + "\n  return (int)((unsigned)s + (unsigned)i);")

P = "redge_high"
body = [ld(P, "s"), ld(P, "i"), "xor/plain", k(3), "add/plain", st(P, "s")]
pre = [k(0), st(P, "s"), ld(P, "a"), k(7), "and/plain", k(8), "mul/plain", st(P, "n")]
w = guarded(P, [k(2147483647 - 127)], [ld(P, "n"), k(2147483647 - 64), "add/plain"], "<=", 1, body)
c = c_guarded("2147483647 - 127", "n + (2147483647 - 64)", "<=", 1,
              "    s = (int)(((unsigned)s ^ (unsigned)i) + 3u);")
proc(P, ["i", "n", "s"], pre + w + [ld(P, "s"), ld(P, "i"), "add/plain",
                                     "callval/value dtype=5 size=4", "ret/plain"],
     "  int i, s = 0, n = (a & 7) * 8;\n" + c + "\n  return (int)((unsigned)s + (unsigned)i);")

# A pointer from &w32[2] through &w32[LAST] by 4 bytes (constant trips from
# addresses of one array), read after the loop.
for name, last in (("rptr10", 11), ("rptr100", 101)):
    P = name
    body = [ld(P, "p"), ld(P, "p"), "iload/value dtype=5 size=4", ld(P, "a"), "add/plain",
            "istore/value dtype=5 size=4"]
    start = ["addr/sym sym=$w32", k(8), "aadd/plain"]
    w = start + [st(P, "p"), "label/labelref label=1"] + body
    w += [ld(P, "p"), k(4), "aadd/plain", st(P, "p"), ld(P, "p"), "addr/sym sym=$w32",
          k(4 * last), "aadd/plain", "op21/plain", "jt/jump v1=1"]
    w += [ld(P, "p"), k(-4), "aadd/plain", "iload/value dtype=5 size=4",
          "callval/value dtype=5 size=4", "ret/plain"]
    proc(P, [("p", 4)], w,
         "  int *p = &t_w32[2];\n  do {\n    *p = (int)((unsigned)*p + (unsigned)a);\n"
         "    p += 1;\n  } while (p <= &t_w32[%d]);\n  return p[-1];"
         % last)

# Calls of a routine of the driver: ten trips (unrolled completely) and a
# hundred (a call counts more: the loop stays).
for name, trips in (("rcall10", 10), ("rcall100", 100)):
    P = name
    body = [ld(P, "i"), ld(P, "s"), ld(P, "a"), "add/plain", "call/call callee=$mix args=2",
            ld(P, "s"), "add/plain", st(P, "s")]
    w = [k(0), st(P, "s")] + guarded(P, [k(1)], [k(trips)], "<=", 1, body, False)
    proc(P, ["i", "s"], w + [ld(P, "s"), ld(P, "i"), "xor/plain", "callval/value dtype=5 size=4",
                             "ret/plain"],
         "  int i, s = 0;\n" +
         c_guarded("1", str(trips), "<=", 1,
                   "    s = (int)((unsigned)mix(s + a, i) + (unsigned)s);", False) +
         "\n  return s ^ i;")


# Counters of 2 and 1 bytes, stepped through a narrowing conversion, with
# constant bounds that fit them: up by 1 over 100 trips (partly unrolled),
# down by 3 over 7 trips (unrolled completely), read after the loop.
for name, size, first, last, step in (("rshort100", 2, -50, 49, 1), ("rbyte7", 1, 100, 82, -3)):
    P = name
    widen = "cvt/convert word=4 byte=5"
    narrow = "cvt/convert word=%d byte=5" % size
    body = [ld(P, "s"), k(7), "mul/plain", ld(P, "i"), widen, "add/plain", ld(P, "a"), "xor/plain",
            st(P, "s")]
    w = [k(0), st(P, "s"), k(first), narrow, st(P, "i"), "label/labelref label=1"] + body
    w += [ld(P, "i"), widen, k(step), "add/plain", narrow, st(P, "i"), ld(P, "i"), widen, k(last),
          "op%d/plain" % (REL["<="] if step > 0 else REL[">="]), "jt/jump v1=1"]
    w += [ld(P, "s"), ld(P, "i"), widen, k(1000), "mul/plain", "add/plain",
          "callval/value dtype=5 size=4", "ret/plain"]
    ctype = CTYPE[size]
    proc(P, [("i", 5, size), "s"], w,
         "  %s i = %d;\n  int s = 0;\n  do {\n"
         "    s = (int)(((unsigned)s * 7u + (unsigned)i) ^ (unsigned)a);\n"
         "    i = (%s)(i + %d);\n  } while (i %s %d);\n"
         "  return (int)((unsigned)s + (unsigned)i * 1000u);"
         % (ctype, first, ctype, step, "<=" if step > 0 else ">=", last))


# Two loops in a row: one unrolled completely, then a copy made one block
# move; the copy's preheader holds what is left of the first loop and is
# walked again.
P = "rtwice"
w = [k(0), st(P, "s")]
w += guarded(P, [k(1)], [k(5)], "<=", 1, [ld(P, "s"), ld(P, "i"), "add/plain", st(P, "s")],
             False)
w += [ld(P, "s"), ld(P, "a"), "xor/plain", st(P, "s"), ld(P, "i"), st(P, "j")]
w += guarded(P, [k(2)], [k(50)], "<=", 1,
             elem(P, "w32", 4) + elem(P, "w32b", 4) +
             ["iload/value dtype=5 size=4", "istore/value dtype=5 size=4"], False, (3, 4))
w += [ld(P, "s"), ld(P, "i"), "add/plain", ld(P, "j"), "add/plain", "callval/value dtype=5 size=4",
      "ret/plain"]
proc(P, ["i", "j", "s"], w,
     "  int i, j, s = 0;\n" +
     c_guarded("1", "5", "<=", 1, "    s += i;", False) +
     "\n  s ^= a;\n  j = i;\n" +
     c_guarded("2", "50", "<=", 1, "    t_w32[i] = t_w32b[i];", False) +
     "\n  return (int)((unsigned)s + (unsigned)i + (unsigned)j);")


def unit():
    out = ["options lang=5 level=1", "type type=&t4 size=4 dtype=5"]
    for name, local_names, _, _ in PROCS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        out.append('declare sym=$%s_a class=2 dtype=5 size=4 owner=$%s name="a"' % (name, name))
        for v, dtype, size in map(local_type, local_names):
            out.append('declare sym=$%s_%s class=1 dtype=%d size=%d align=%d owner=$%s name="%s"'
                       % (name, v, dtype, size, size, name, v))
    out.append('declare sym=$mix class=11 dtype=14 name="mix"')
    for array, size in ARRAYS:
        out.append('declare sym=$%s class=6 dtype=13 size=%d align=%d name="%s"' %
                   (array, 128 * size, size, array))
    for name, _, _, _ in PROCS:
        out.append("entry sym=$%s linkage=31 type=&t4" % name)
    out.append("entry sym=$mix linkage=31 type=&t4")
    out.append("file w")
    for name, _, w, _ in PROCS:
        out.append("entry/sym sym=$%s" % name)
        out.append("parm/sym sym=$%s_a" % name)
        out += w
        out.append("exit/plain")
    return "\n".join(out)


def twin():
    out = ["#include <stdio.h>", "#include <string.h>",
           "int mix(int a, int b) { return (int)((unsigned)a * 31u) ^ (b >> 3); }"]
    for array, size in ARRAYS:
        out.append("%s %s[128];" % (CTYPE[size], array))
        out.append("static %s t_%s[128];" % (CTYPE[size], array))
    for name, _, _, c in PROCS:
        out.append("int %s(int);" % name)
        out.append("static int t_%s(int a) {\n%s\n}" % (name, c))
    out.append("static void set(int c) {")
    for array, size in ARRAYS:
        out.append("  for (int e = 0; e < 128; ++e) %s[e] = t_%s[e] = (%s)(e * %d - c * 3);" %
                   (array, array, CTYPE[size], 7 + size))
    out.append("}")
    out.append("static int same(void) {\n  return 1")
    for array, _ in ARRAYS:
        out.append("    && !memcmp(%s, t_%s, sizeof %s)" % (array, array, array))
    out.append("    ;\n}")
    out.append("static const int args[] = {%s};" %
               ", ".join("(int)%du" % (a & 0xffffffff) for a in ARGS))
    out.append("int main(void) {\n  int bad = 0;\n"
               "  for (unsigned c = 0; c < sizeof args / sizeof args[0]; ++c) {")
    for name, _, _, _ in PROCS:
        out.append("    set((int)c);\n"
                   "    {\n      int got = %s(args[c]), want = t_%s(args[c]);\n"
                   "      printf(\"%s %%d\\n\", got);\n"
                   "      if (got != want || !same()) {\n"
                   "        printf(\"MISMATCH %s: C gives %%d\\n\", want);\n        bad = 1;\n"
                   "      }\n    }" % (name, name, name, name))
    out.append("  }\n  return bad;\n}")
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if sys.argv[1:] == ["--twin"] else unit())
