#!/usr/bin/python3
"""Loops with invariant parts: sums over an invariant product, nested loops
whose inner bound and row offset do not change, a loop left early with
invariant divisions after the exit, a loop entered in its middle, loops
counting down and by steps, and a loop calling a routine. With --twin: the
same procedures in C and the comparison."""
import sys

# Each procedure: (name, parameters, locals, W-code body, C body).
PROCS = []


def proc(name, params, local_names, w, c):
    PROCS.append((name, params, local_names, w, c))


def ld(p, v):
    return "load/sym sym=$%s_%s" % (p, v)


def st(p, v):
    return "store/sym sym=$%s_%s" % (p, v)


def k(v):
    return "const/value v1=%d dtype=5 size=4" % v


def elem(p, index_records):
    return ["addr/sym sym=$arr"] + index_records + [k(63), "and/plain", k(4), "mul/plain",
                                                    "aadd/plain"]


# s = 0; if (n > 0) { i = 0; do s += (a * b + a) ^ i; while (++i < n); } return s
P = "inv_sum"
proc(P, ["a", "b", "n"], ["s", "i"],
     [k(0), st(P, "s"), ld(P, "n"), k(0), "op20/plain", "jf/jump v1=2", k(0), st(P, "i"),
      "label/labelref label=1",
      ld(P, "s"), ld(P, "a"), ld(P, "b"), "mul/plain", ld(P, "a"), "add/plain", ld(P, "i"),
      "xor/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=1", "label/labelref label=2",
      ld(P, "s"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int s = 0;
  for (int i = 0; i < n; i++)
    s = (int)((unsigned)s + (((unsigned)a * (unsigned)b + (unsigned)a) ^ (unsigned)i));
  return s;""")

# for (i = 0; i < n; i++) for (j = 0; j < n; j++) arr[(i * n + j) & 63] = i * n + j * w;
P = "nest"
proc(P, ["n", "w"], ["i", "j"],
     [k(0), st(P, "i"), "jmp/jump v1=4", "label/labelref label=3",
      k(0), st(P, "j"), "jmp/jump v1=6", "label/labelref label=5"] +
     elem(P, [ld(P, "i"), ld(P, "n"), "mul/plain", ld(P, "j"), "add/plain"]) +
     [ld(P, "i"), ld(P, "n"), "mul/plain", ld(P, "j"), ld(P, "w"), "mul/plain", "add/plain",
      "istore/typed dtype=5",
      ld(P, "j"), k(1), "add/plain", st(P, "j"), "label/labelref label=6",
      ld(P, "j"), ld(P, "n"), "op22/plain", "jt/jump v1=5",
      ld(P, "i"), k(1), "add/plain", st(P, "i"), "label/labelref label=4",
      ld(P, "i"), ld(P, "n"), "op22/plain", "jt/jump v1=3",
      ld(P, "w"), "callval/value dtype=5 size=4", "ret/plain"],
     """  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      t_arr[(i * n + j) & 63] = (int)((unsigned)i * (unsigned)n + (unsigned)j * (unsigned)w);
  return w;""")

# i = 0; s = 0;
# do { if (arr[i & 63] == a) break; s += a / 4 + a / ((b & 7) + 1); i++; } while (i < 64)
P = "early"
proc(P, ["a", "b"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), "label/labelref label=7"] +
     elem(P, [ld(P, "i")]) +
     ["iload/typed dtype=5", ld(P, "a"), "op18/plain", "jt/jump v1=8",
      ld(P, "s"), ld(P, "a"), k(4), "div/plain", ld(P, "a"), ld(P, "b"), k(7), "and/plain", k(1),
      "add/plain", "div/plain", "add/plain", "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), k(64), "op22/plain", "jt/jump v1=7",
      "label/labelref label=8",
      ld(P, "s"), ld(P, "i"), k(1000), "mul/plain", "add/plain", "callval/value dtype=5 size=4",
      "ret/plain"],
     """  int i = 0, s = 0;
  do {
    if (t_arr[i & 63] == a) break;
    s = (int)((unsigned)s + (unsigned)(a / 4 + a / ((b & 7) + 1)));
    i++;
  } while (i < 64);
  return (int)((unsigned)s + (unsigned)i * 1000u);""")

# A jump into the loop's middle (the loop is dropped):
# i = 0; s = 0; goto mid; top: s += m * 3; mid: s += i; i++; if (i < n) goto top;
P = "middle"
proc(P, ["n", "m"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), "jmp/jump v1=10", "label/labelref label=9",
      ld(P, "s"), ld(P, "m"), k(3), "mul/plain", "add/plain", st(P, "s"),
      "label/labelref label=10",
      ld(P, "s"), ld(P, "i"), "add/plain", st(P, "s"),
      ld(P, "i"), k(1), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=9", ld(P, "s"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, s = 0;
  goto mid;
top:
  s += m * 3;
mid:
  s += i;
  i++;
  if (i < n) goto top;
  return s;""")

# Down by 3 from n; arr[i & 63] += (m << 2) - 1; returns the exit value of i.
P = "down"
proc(P, ["n", "m"], ["i"],
     [ld(P, "n"), st(P, "i"), "label/labelref label=11"] + elem(P, [ld(P, "i")]) +
     elem(P, [ld(P, "i")]) + ["iload/typed dtype=5", ld(P, "m"), k(2), "op48/plain", k(1),
                             "sub/plain", "add/plain", "istore/typed dtype=5",
                             ld(P, "i"), k(3), "sub/plain", st(P, "i"), ld(P, "i"), k(0),
                             "op20/plain", "jt/jump v1=11",
                             ld(P, "i"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = n;
  do {
    t_arr[i & 63] = (int)((unsigned)t_arr[i & 63] + ((unsigned)m << 2) - 1u);
    i -= 3;
  } while (i > 0);
  return i;""")

# A loop calling a routine of the driver with an invariant argument.
P = "calls"
proc(P, ["a", "n"], ["i", "s"],
     [k(0), st(P, "i"), k(0), st(P, "s"), "label/labelref label=12",
      ld(P, "i"), ld(P, "a"), k(5), "add/plain", "call/call callee=$mix args=2",
      ld(P, "s"), "add/plain", st(P, "s"),
      ld(P, "i"), k(2), "add/plain", st(P, "i"), ld(P, "i"), ld(P, "n"), "op22/plain",
      "jt/jump v1=12", ld(P, "s"), "callval/value dtype=5 size=4", "ret/plain"],
     """  int i = 0, s = 0;
  do {
    s = (int)((unsigned)mix(a + 5, i) + (unsigned)s);
    i += 2;
  } while (i < n);
  return s;""")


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


def twin():
    out = ["#include <stdio.h>", "#include <string.h>", "int arr[64];", "static int t_arr[64];",
           "int mix(int a, int b) { return (int)((unsigned)a * 31u) ^ (b >> 3); }"]
    for name, params, _, _, c in PROCS:
        plist = ", ".join("int " + p for p in params)
        out.append("int %s(%s);" % (name, ", ".join("int" for _ in params)))
        out.append("static int t_%s(%s) {\n%s\n}" % (name, plist, c))
    out.append("static const int args[][3] = {{0, 0, 0}, {1, 2, 3}, {5, -7, 10}, {-3, 9, 64},"
               " {1000, 3, 17}, {7, 7, 1}, {2, 4, 40}};")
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


if __name__ == "__main__":
    print(twin() if sys.argv[1:] == ["--twin"] else unit())
