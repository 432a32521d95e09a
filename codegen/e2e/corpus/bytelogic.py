#!/usr/bin/python3
"""and and or with constants that change one of the two low bytes, on the
processor that takes byte registers for 4-byte values: x and x + z (z = 0)
of 4 and 2 bytes, results into res in order (masks, then the operand
forms: 4-byte memory, 4-byte register, 2-byte memory, 2-byte register).
With --twin: the masks as a C table."""
import sys

MASKS = (("and", -0x100), ("and", -0xff01), ("and", -0x81), ("and", -0x8001), ("and", 0x7f),
         ("or", 0x1), ("or", 0x80), ("or", 0x100), ("or", 0x8000), ("or", 0x101),
         ("and", -0x10001), ("or", 0x10000))
if len(sys.argv) > 1 and sys.argv[1] == "--twin":
    print("#define MASK_COUNT %d" % len(MASKS))
    print("static const struct {\n  int is_and, mask;\n} masks[MASK_COUNT] = {")
    for op, mask in MASKS:
        print("    {%d, %d}," % (op == "and", mask))
    print("};")
    sys.exit(0)
print("options lang=5 level=1 proc=5")
print("type type=&t4 size=4 dtype=5")
print('declare sym=$logic class=10 dtype=14 name="logic"')
for name, size in (("x", 4), ("z", 4), ("h", 2), ("hz", 2)):
    print('declare sym=$%s class=6 dtype=5 size=%d align=%d name="%s"' % (name, size, size, name))
print('declare sym=$res class=6 dtype=13 size=%d align=4 name="res"' % (16 * len(MASKS)))
print("entry sym=$logic linkage=31")
print("file w")
print("entry/sym sym=$logic")
i = 0
for op, mask in MASKS:
    for item, zero, size in (("x", "z", 4), ("h", "hz", 2)):
        for register in (False, True):
            print("load/sym sym=$%s" % item)
            if register:
                print("load/sym sym=$%s" % zero)
                print("add/plain")
            print("const/value v1=%d dtype=5 size=%d" % (mask, size))
            print("%s/plain" % op)
            print("store/ref sym=$res type=&t4 offset=%d" % (4 * i))
            i += 1
print("ret/plain")
print("exit/plain")
