#!/usr/bin/python3
"""float f = i in source language 1: signed and unsigned 4-byte integers
converted to 4-byte floats through the run-time bit tables. The argument is
the unit's processor code (default 1: shift-count tables; 5: mask tables)."""
import sys

PROC = int(sys.argv[1]) if len(sys.argv) > 1 else 1
print("options lang=1 level=1 proc=%d" % PROC)
print('declare sym=$convert class=10 dtype=14 name="convert"')
for name, dtype, size in (("x", 5, 4), ("u", 6, 4), ("fx", 11, 4), ("fu", 11, 4)):
    print('declare sym=$%s class=6 dtype=%d size=%d align=4 name="%s"' % (name, dtype, size, name))
print("entry sym=$convert linkage=31")
print("file w")
print("entry/sym sym=$convert")
for src, res in (("x", "fx"), ("u", "fu")):
    print("load/sym sym=$%s" % src)
    print("cvt/convert word=4 byte=11")
    print("store/sym sym=$%s" % res)
print("ret/plain")
print("exit/plain")
