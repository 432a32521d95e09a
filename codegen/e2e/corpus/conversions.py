#!/usr/bin/python3
"""Integer conversions and relations as values. Every pair of source and
target among signed and unsigned 1-, 2- and 4-byte integers, converted
straight from memory and from a register (a + k, whose register may hold
more than the value's bytes); the six relations, signed and unsigned, as
values stored at 4 bytes, widened from their byte form, added to a value,
and against a constant on either side. Results go to res, one 4-byte slot
each, in the order of the twin tables (--twin writes them for C)."""
import sys

KINDS = ((5, 1), (6, 1), (5, 2), (6, 2), (5, 4), (6, 4))
CONVERSIONS = [(s, t, reg) for s in KINDS for t in KINDS for reg in (0, 1)]
# forms: 0 x REL y, 1 cvt of it, 2 z + (x REL y), 3 x REL 5, 4 5 REL x
RELATIONS = [(rel, dtype, form) for rel in range(18, 24) for dtype in (5, 6) for form in range(5)]

if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    print("#define CONVERSION_COUNT %d" % len(CONVERSIONS))
    print("static const struct {\n  int from_type, from_size, to_type, to_size, in_register;\n}"
          " conversions[CONVERSION_COUNT] = {")
    for (st, ss), (tt, ts), reg in CONVERSIONS:
        print("    {%d, %d, %d, %d, %d}," % (st, ss, tt, ts, reg))
    print("};")
    print("#define RELATION_COUNT %d" % len(RELATIONS))
    print("static const struct {\n  int relation, is_unsigned, form;\n}"
          " relations[RELATION_COUNT] = {")
    for rel, dtype, form in RELATIONS:
        print("    {%d, %d, %d}," % (rel, dtype == 6, form))
    print("};")
    sys.exit(0)

print("options lang=5 level=1")
for size in (1, 2, 4):
    print("type type=&t%d size=%d dtype=5" % (size, size))
print('declare sym=$conv class=10 dtype=14 name="conv"')
print('declare sym=$rels class=10 dtype=14 name="rels"')
for t, s in KINDS:
    for prefix in ("a", "k"):
        print('declare sym=$%s%d%d class=6 dtype=%d size=%d align=%d name="%s%d%d"'
              % (prefix, t, s, t, s, s, prefix, t, s))
for t in (5, 6):
    for name in ("x", "y", "z"):
        print('declare sym=$%s%d class=6 dtype=%d size=4 align=4 name="%s%d"' % (name, t, t, name, t))
slots = len(CONVERSIONS) + len(RELATIONS)
print('declare sym=$res class=6 dtype=13 size=%d align=4 name="res"' % (4 * slots))
print("entry sym=$conv linkage=31")
print("entry sym=$rels linkage=31")
print("file w")
print("entry/sym sym=$conv")
slot = 0
for (st, ss), (tt, ts), reg in CONVERSIONS:
    print("load/sym sym=$a%d%d" % (st, ss))
    if reg:
        print("load/sym sym=$k%d%d" % (st, ss))
        print("add/plain")
    print("cvt/convert word=%d byte=%d" % (ts, tt))
    print("store/ref sym=$res type=&t%d offset=%d" % (ts, 4 * slot))
    slot += 1
print("ret/plain")
print("exit/plain")
print("entry/sym sym=$rels")
for rel, dtype, form in RELATIONS:
    if form == 2:
        print("load/sym sym=$z%d" % dtype)
    if form == 4:
        print("const/value v1=5 dtype=%d size=4" % dtype)
    print("load/sym sym=$x%d" % dtype)
    if form in (0, 1, 2):
        print("load/sym sym=$y%d" % dtype)
    if form == 3:
        print("const/value v1=5 dtype=%d size=4" % dtype)
    print("op%d/plain" % rel)
    if form == 1:
        print("cvt/convert word=4 byte=5")
    if form == 2:
        print("add/plain")
    print("store/ref sym=$res type=&t4 offset=%d" % (4 * slot))
    slot += 1
print("ret/plain")
print("exit/plain")
