#!/usr/bin/python3
"""Bit fields in items that have members, optimised: an integer member that
holds the field's bytes is the unit it is read and written in, and a
neighbouring field's wider unit is taken up. With --twin: the table of fields
for the C driver."""
import sys

# (byte offset, bit offset, width, signed, members: (offset, size word, dtype))
FIELDS = [
    (1, 0, 4, False, [(0, 4, 6)]),            # the 4-byte member is the unit
    (0, 6, 4, False, [(0, 4, 5)]),            # a signed member read as unsigned
    (2, 3, 5, True, [(0, 4, 6)]),             # an unsigned member read as signed
    (1, 0, 3, False, [(0, 0xC0000, 8)]),      # a 12-bit neighbour widens the unit
    (5, 1, 9, True, [(4, 4, 5)]),             # a member that misses the bytes
    (2, 4, 10, False, [(0, 2, 6), (2, 4, 5)]),  # the first member that holds them
]
ITEM = 16


def unit():
    out = ["options lang=5 level=2", "type type=&t4 size=4 dtype=5"]
    for i, (k, b, w, signed, members) in enumerate(FIELDS):
        out.append("type type=&bf%d size=%d dtype=%d" % (i, w << 16 | b, 7 if signed else 8))
    for i, (k, b, w, signed, members) in enumerate(FIELDS):
        out.append('declare sym=$m%d class=6 dtype=13 size=%d align=4 name="m%d"' % (i, ITEM, i))
        for j, (offset, size, dtype) in enumerate(members):
            out.append('member sym=$m%dx%d size=%d owner=$m%d offset=%d dtype=%d name="x%d"' %
                       (i, j, size, i, offset, dtype, j))
        out.append('declare sym=$ld%d class=10 dtype=14 name="ld%d"' % (i, i))
        out.append('declare sym=$st%d class=10 dtype=14 name="st%d"' % (i, i))
        out.append('declare sym=$v%d class=2 dtype=5 size=4 owner=$st%d name="v"' % (i, i))
    for i in range(len(FIELDS)):
        out.append("entry sym=$ld%d linkage=31 type=&t4" % i)
        out.append("entry sym=$st%d linkage=31" % i)
    out.append("file w")
    for i, (k, b, w, signed, members) in enumerate(FIELDS):
        out += ["entry/sym sym=$ld%d" % i,
                "load/ref sym=$m%d type=&bf%d offset=%d" % (i, i, k),
                "cvt/convert word=4 byte=5",
                "callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
        out += ["entry/sym sym=$st%d" % i, "parm/sym sym=$v%d" % i, "load/sym sym=$v%d" % i,
                "store/ref sym=$m%d type=&bf%d offset=%d" % (i, i, k), "ret/plain", "exit/plain"]
    return "\n".join(out)


def twin():
    out = ["#define ITEM %d" % ITEM, "#define FIELD_COUNT %d" % len(FIELDS)]
    for i in range(len(FIELDS)):
        out.append("unsigned char m%d[ITEM];" % i)
        out.append("int ld%d(void);" % i)
        out.append("void st%d(int v);" % i)
    out.append("static const struct field {\n  int k, b, w, is_signed;\n  unsigned char *item;\n"
               "  int (*load)(void);\n  void (*store)(int);\n} fields[FIELD_COUNT] = {")
    for i, (k, b, w, signed, members) in enumerate(FIELDS):
        out.append("    {%d, %d, %d, %d, m%d, ld%d, st%d}," % (k, b, w, int(signed), i, i, i))
    out.append("};")
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if len(sys.argv) > 1 and sys.argv[1] == "--twin" else unit())
