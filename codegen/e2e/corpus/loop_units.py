"""Shared parts of the loop corpora: W-code helpers, the unit of the procedures
declared through proc(), and its C twin calling every procedure with each
argument triple and comparing results and the array arr."""
import sys

# Each procedure: (name, parameters, locals, W-code body, C body).
PROCS = []

ARGS = "{0, 0, 0}, {1, 2, 3}, {5, -7, 10}, {-3, 9, 64}, {1000, 3, 17}, {7, 7, 1}, {2, 4, 40}"


def proc(name, params, local_names, w, c):
    PROCS.append((name, params, local_names, w, c))


def ld(p, v):
    return "load/sym sym=$%s_%s" % (p, v)


def st(p, v):
    return "store/sym sym=$%s_%s" % (p, v)


def k(v):
    return "const/value v1=%d dtype=5 size=4" % v


def k1(v, size=1, dtype=5):
    """A constant of SIZE bytes (1 by default) and data type DTYPE."""
    return "const/value v1=%d dtype=%d size=%d" % (v, dtype, size)


def widen(p, v, dtype=5):
    """Variable V of procedure P read and converted to 4 bytes."""
    return [ld(p, v), "cvt/convert word=4 byte=%d" % dtype]


RET = ["callval/value dtype=5 size=4", "ret/plain"]


def elem(p, index_records):
    return ["addr/sym sym=$arr"] + index_records + [k(63), "and/plain", k(4), "mul/plain",
                                                    "aadd/plain"]


def unit(level):
    out = ["options lang=5 level=%d" % level, "type type=&t4 size=4 dtype=5"]
    for name, params, local_names, _, _ in PROCS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        for p in params:
            out.append('declare sym=$%s_%s class=2 dtype=5 size=4 owner=$%s name="%s"' %
                       (name, p, name, p))
        for v in local_names:
            # A local is a name (a 4-byte integer) or (name, data type, size).
            v, dtype, size = (v, 5, 4) if isinstance(v, str) else v
            out.append('declare sym=$%s_%s class=1 dtype=%d size=%d align=%d owner=$%s name="%s"'
                       % (name, v, dtype, size, size, name, v))
    out.append('declare sym=$mix class=11 dtype=14 name="mix"')
    out.append('declare sym=$arr class=6 dtype=13 size=256 align=4 name="arr"')
    for name, _, _, _, _ in PROCS:
        out.append("entry sym=$%s linkage=31 type=&t4" % name)
    out.append("entry sym=$mix linkage=31 type=&t4")
    out.append("file w")
    for name, params, _, w, _ in PROCS:
        out.append("entry/sym sym=$%s" % name)
        out += ["parm/sym sym=$%s_%s" % (name, p) for p in params]
        out += w
        out.append("exit/plain")
    return "\n".join(out)


def twin(args):
    out = ["#include <stdio.h>", "#include <string.h>", "int arr[64];", "static int t_arr[64];",
           "int mix(int a, int b) { return (int)((unsigned)a * 31u) ^ (b >> 3); }"]
    for name, params, _, _, c in PROCS:
        plist = ", ".join("int " + p for p in params)
        out.append("int %s(%s);" % (name, ", ".join("int" for _ in params)))
        out.append("static int t_%s(%s) {\n%s\n}" % (name, plist, c))
    out.append("static const int args[][3] = {%s};" % args)
    out.append("int main(void) {\n  int bad = 0;\n"
               "  for (unsigned c = 0; c < sizeof args / sizeof args[0]; ++c) {")
    for name, params, _, _, _ in PROCS:
        a = ", ".join("args[c][%d]" % i for i in range(len(params)))
        out.append("    for (int e = 0; e < 64; ++e) arr[e] = t_arr[e] = (e * 7 + (int)c) %% 13;\n"
                   "    {\n      int got = %s(%s), want = t_%s(%s);\n"
                   "      printf(\"%s %%d\\n\", got);\n"
                   "      if (got != want || memcmp(arr, t_arr, sizeof arr)) {\n"
                   "        printf(\"MISMATCH %s: C gives %%d\\n\", want);\n        bad = 1;\n"
                   "      }\n    }" % (name, a, name, a, name, name))
    out.append("  }\n  return bad;\n}")
    return "\n".join(out)


def main(level=1, args=ARGS):
    print(twin(args) if sys.argv[1:] == ["--twin"] else unit(level))
