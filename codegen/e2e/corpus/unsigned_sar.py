#!/usr/bin/python3
"""Arithmetic right shifts (49) of 4-byte unsigned values with the top bit set
and clear: of constants, which the optimizer folds, and of the loaded u, which
it cannot; both must fill with the top bit. Results into r in order. With
--twin: the cases as a C table."""
import sys

VALUES = (0x80000010, 0xFFFFFFFF, 0xEDCB789A, 0x7FFFFFFF, 0x12345678, 0)
COUNTS = (1, 4, 16, 31)
# (value, count); value None is the loaded u.
CASES = [(v, c) for v in VALUES for c in COUNTS] + [(None, c) for c in COUNTS]
if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    print("#define CASE_COUNT %d" % len(CASES))
    print("static const struct {\n  int loaded;\n  unsigned value;\n  int count;\n}"
          " cases[CASE_COUNT] = {")
    for value, count in CASES:
        print("    {%d, %#xu, %d}," % (value is None, value or 0, count))
    print("};")
    sys.exit(0)
print("options lang=5 level=2")
print("type type=&t4 size=4 dtype=6")
print('declare sym=$shifts class=10 dtype=14 name="shifts"')
print('declare sym=$u class=6 dtype=6 size=4 align=4 name="u"')
print('declare sym=$r class=6 dtype=13 size=%d align=4 name="r"' % (4 * len(CASES)))
print("entry sym=$shifts linkage=31")
print("file w")
print("entry/sym sym=$shifts")
for slot, (value, count) in enumerate(CASES):
    if value is None:
        print("load/sym sym=$u")
    else:
        print("const/value v1=%d dtype=6 size=4" % (value - (1 << 32) if value >> 31 else value))
    print("const/value v1=%d dtype=5 size=4" % count)
    print("op49/plain")
    print("store/ref sym=$r type=&t4 offset=%d" % (4 * slot))
print("ret/plain")
print("exit/plain")
