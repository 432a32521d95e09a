#!/usr/bin/python3
"""Right shifts at 2 and 1 bytes of values whose register holds other bits
above them: the value of the C function wide narrowed, and signed and
unsigned narrow loads; by constants and by the count n. Results into r2
(2 bytes) and r1 (1 byte) in order. With --twin: the cases as a C table."""
import sys

# (source, size, signed, arithmetic, count); count None is the global n.
CASES = []
for size in (2, 1):
    for source in ("call", "load"):
        for signed in (True, False):
            for arithmetic in (True, False):
                for count in (1, 4, 7, 15, None):
                    CASES.append((source, size, signed, arithmetic, count))
if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    print("#define CASE_COUNT %d" % len(CASES))
    print("static const struct {\n  int call, size, is_signed, arithmetic, count;\n}"
          " cases[CASE_COUNT] = {")
    for source, size, signed, arithmetic, count in CASES:
        print("    {%d, %d, %d, %d, %d}," % (source == "call", size, signed, arithmetic,
                                          -1 if count is None else count))
    print("};")
    sys.exit(0)
print("options lang=5 level=1")
print("type type=&t4 size=4 dtype=5")
print("type type=&t2 size=2 dtype=6")
print("type type=&t1 size=1 dtype=6")
print('declare sym=$shifts class=10 dtype=14 name="shifts"')
print('declare sym=$wide class=11 dtype=14 name="wide"')
print('declare sym=$n class=6 dtype=5 size=4 align=4 name="n"')
for name, size, dtype in (("hs", 2, 5), ("hu", 2, 6), ("bs", 1, 5), ("bu", 1, 6)):
    print('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
          (name, dtype, size, size, name))
print('declare sym=$r2 class=6 dtype=13 size=%d align=4 name="r2"' % (2 * len(CASES)))
print('declare sym=$r1 class=6 dtype=13 size=%d align=4 name="r1"' % len(CASES))
print("entry sym=$shifts linkage=31")
print("entry sym=$wide linkage=31 type=&t4")
print("file w")
print("entry/sym sym=$shifts")
slot = {1: 0, 2: 0}
for source, size, signed, arithmetic, count in CASES:
    dtype = 5 if signed else 6
    if source == "call":
        print("call/call callee=$wide args=0")
        print("cvt/convert word=%d byte=%d" % (size, dtype))
    else:
        print("load/sym sym=$%s%s" % ("h" if size == 2 else "b", "s" if signed else "u"))
    if count is None:
        print("load/sym sym=$n")
    else:
        print("const/value v1=%d dtype=5 size=%d" % (count, size))
    print("op%d/plain" % (49 if arithmetic else 51))
    print("store/ref sym=$%s type=&t%d offset=%d" % ("r2" if size == 2 else "r1", size,
                                                    slot[size] * size))
    slot[size] += 1
print("ret/plain")
print("exit/plain")
