#!/usr/bin/python3
"""Blocks that keep many values live at once: procedure wK evaluates a
balanced tree of 2**K loads of word globals, which holds K values in
registers at its deepest point (K = 1..14, more than the six registers from
K = 7 on); bK does the same at byte size for K = 1..6; `ten` combines ten
globals in a tree of 256 leaves. With --twin it writes the C driver that
computes the same trees and compares."""
import random
import sys

OPS = ("add", "xor", "sub", "mul", "add", "xor", "sub")
C_OPS = {"add": "+", "sub": "-", "xor": "^", "mul": "*"}
PROCS = [("w%d" % k, k, "a", 16, 4) for k in range(1, 15)]
PROCS += [("b%d" % k, k, "c", 8, 1) for k in range(1, 7)]
PROCS += [("ten", 8, "g", 10, 4)]


def tree(height, leaves, counter=None):
    """Postfix records and the C expression of a balanced tree."""
    counter = counter if counter is not None else [0]
    if height == 0:
        name = next(leaves)
        return ["load/sym sym=$%s" % name], "(uint32_t)%s" % name
    left, lc = tree(height - 1, leaves, counter)
    right, rc = tree(height - 1, leaves, counter)
    op = OPS[counter[0] % len(OPS)]
    counter[0] += 1
    return left + right + ["%s/plain" % op], "(uint32_t)(%s %s %s)" % (lc, C_OPS[op], rc)


def leaves_of(prefix, count):
    pick = random.Random(count)  # the same leaves for the unit and its twin
    while True:
        yield "%s%d" % (prefix, pick.randrange(count))


def globals_list():
    out = []
    for prefix, count, size in (("a", 16, 4), ("c", 8, 1), ("g", 10, 4)):
        out += [("%s%d" % (prefix, i), size) for i in range(count)]
    return out


def wcode():
    print("options lang=5 level=1")
    for name, _, _, _, _ in PROCS:
        print('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
    for name, size in globals_list():
        print('declare sym=$%s class=6 dtype=5 size=%d align=%d name="%s"' % (name, size, size, name))
    for name, _, _, _, size in PROCS:
        print('declare sym=$r_%s class=6 dtype=5 size=%d align=%d name="r_%s"' %
              (name, size, size, name))
    for name, _, _, _, _ in PROCS:
        print("entry sym=$%s linkage=31" % name)
    print("file w")
    for name, k, prefix, count, _ in PROCS:
        records, _ = tree(k, leaves_of(prefix, count))
        print("entry/sym sym=$%s" % name)
        print("\n".join(records))
        print("store/sym sym=$r_%s" % name)
        print("ret/plain")
        print("exit/plain")


def twin():
    print("#include <stdint.h>\n#include <stdio.h>\n")
    for name, size in globals_list():
        print("%s %s;" % ("int" if size == 4 else "signed char", name))
    for name, _, _, _, size in PROCS:
        print("%s r_%s;\nvoid %s(void);" % ("int" if size == 4 else "signed char", name, name))
    print("\nstatic int check(int seed) {\n  int bad = 0;\n  uint32_t v = (uint32_t)seed;")
    for name, size in globals_list():
        print("  v = v * 1103515245u + 12345u;\n  %s = (%s)(v >> 7);" %
              (name, "int" if size == 4 else "signed char"))
    for name, k, prefix, count, size in PROCS:
        _, expr = tree(k, leaves_of(prefix, count))
        ctype = "int" if size == 4 else "signed char"
        print("  {\n    %s want = (%s)%s;" % (ctype, ctype, expr))
        print("    %s();\n    printf(\"%s %%d\\n\", (int)r_%s);" % (name, name, name))
        print("    if (r_%s != want) {\n      printf(\"MISMATCH %s: C gives %%d\\n\", (int)want);"
              "\n      bad = 1;\n    }\n  }" % (name, name))
    print("  return bad;\n}\n")
    print("int main(void) {\n  int bad = 0;\n  for (int seed = 1; seed <= 3; ++seed)\n"
          "    bad |= check(seed);\n  return bad;\n}")


if __name__ == "__main__":
    if sys.argv[1:] == ["--twin"]:
        twin()
    else:
        wcode()
