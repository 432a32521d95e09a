#!/usr/bin/python3
"""Bit fields: for each field a procedure that loads it and one that stores
its parameter into it, over units of 1, 2 and 4 bytes and fields that cross
into 3 and 5 bytes, packed items and aligned ones. With --twin: the table of
fields for the C driver."""
import sys

# (byte offset, bit offset, width, signed, packed[, members]); a member is
# (offset, size word, data type).
FIELDS = [
    (1, 5, 3, True, False),    # 1-byte unit: shl 0, sar 5
    (2, 0, 8, False, False),   # a plain byte
    (3, 2, 4, False, True),    # 1-byte unit, packed
    (5, 4, 9, True, True),     # 2-byte unit (packed: never widened)
    (6, 0, 16, True, False),   # a plain 2-byte integer
    (4, 6, 4, False, False),   # 4-byte unit at k
    (8, 3, 20, True, False),   # 3 bytes widened to a 4-byte unit
    (2, 1, 12, False, False),  # 2 bytes at an odd offset
    (1, 3, 17, False, True),   # across: 3 bytes
    (9, 7, 10, True, True),    # across: 3 bytes
    (2, 5, 30, True, True),    # across: 5 bytes
    (3, 1, 32, False, True),   # across: 5 bytes, 32 bits
    (4, 0, 32, True, False),   # a plain 4-byte integer
]
ITEM = 16


def unit(fields=FIELDS, level=1):
    out = ["options lang=5 level=%d" % level, "type type=&t4 size=4 dtype=5"]
    for i, (k, b, w, signed, *_) in enumerate(fields):
        out.append("type type=&bf%d size=%d dtype=%d" % (i, w << 16 | b, 7 if signed else 8))
    for i, (k, b, w, signed, packed, *members) in enumerate(fields):
        out.append('declare sym=$m%d class=6 dtype=13 size=%d align=%d name="m%d"' %
                   (i, ITEM, 1 if packed else 4, i))
        for j, (offset, size, dtype) in enumerate(members[0] if members else []):
            out.append('member sym=$m%dx%d size=%d owner=$m%d offset=%d dtype=%d name="x%d"' %
                       (i, j, size, i, offset, dtype, j))
        out.append('declare sym=$ld%d class=10 dtype=14 name="ld%d"' % (i, i))
        out.append('declare sym=$st%d class=10 dtype=14 name="st%d"' % (i, i))
        out.append('declare sym=$v%d class=2 dtype=5 size=4 owner=$st%d name="v"' % (i, i))
    for i in range(len(fields)):
        out.append("entry sym=$ld%d linkage=31 type=&t4" % i)
        out.append("entry sym=$st%d linkage=31" % i)
    out.append("file w")
    for i, (k, *_) in enumerate(fields):
        out += ["entry/sym sym=$ld%d" % i,
                "load/ref sym=$m%d type=&bf%d offset=%d" % (i, i, k),
                "cvt/convert word=4 byte=5",
                "callval/value dtype=5 size=4", "ret/plain", "exit/plain"]
        out += ["entry/sym sym=$st%d" % i, "parm/sym sym=$v%d" % i, "load/sym sym=$v%d" % i,
                "store/ref sym=$m%d type=&bf%d offset=%d" % (i, i, k), "ret/plain", "exit/plain"]
    return "\n".join(out)


def twin(fields=FIELDS):
    out = ["#define ITEM %d" % ITEM, "#define FIELD_COUNT %d" % len(fields)]
    for i in range(len(fields)):
        out.append("unsigned char m%d[ITEM];" % i)
        out.append("int ld%d(void);" % i)
        out.append("void st%d(int v);" % i)
    out.append("static const struct field {\n  int k, b, w, is_signed;\n  unsigned char *item;\n"
               "  int (*load)(void);\n  void (*store)(int);\n} fields[FIELD_COUNT] = {")
    for i, (k, b, w, signed, *_) in enumerate(fields):
        out.append("    {%d, %d, %d, %d, m%d, ld%d, st%d}," % (k, b, w, int(signed), i, i, i))
    out.append("};")
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if len(sys.argv) > 1 and sys.argv[1] == "--twin" else unit())
