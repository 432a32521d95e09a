#!/usr/bin/python3
"""A unit for timing Transform #1: one procedure of STATEMENTS statements in
pairs that store one duplicated value, and one select of CASES single values
spaced too far apart for jump tables.
usage: transform1_unit.py STATEMENTS CASES"""
import sys

statements, cases = int(sys.argv[1]), int(sys.argv[2])
out = ["options lang=5 level=2"]
out.append('declare sym=$shared class=10 dtype=14 name="shared"')
out.append('declare sym=$cases class=10 dtype=14 name="cases"')
for v in "abxyr":
    out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (v, v))
out += ["entry sym=$shared linkage=31", "entry sym=$cases linkage=31", "file w"]
out.append("entry/sym sym=$shared")
for i in range(statements // 2):
    out += ["load/sym sym=$a", "const/value v1=%d dtype=5 size=4" % i, "add/plain",
            "load/sym sym=$b", "mul/plain", "dupn/imm2 v1=0 v2=1", "store/sym sym=$x",
            "store/sym sym=$y"]
out += ["ret/plain", "exit/plain", "entry/sym sym=$cases", "load/sym sym=$a", "select/plain"]
for i in range(cases):
    out += ["case/value v1=%d dtype=2 size=4" % (20 * i), "const/value v1=%d dtype=5 size=4" % i,
            "store/sym sym=$r", "op91/plain"]
out += ["endselect/plain", "ret/plain", "exit/plain"]
print("\n".join(out))
