#!/usr/bin/python3
"""Flat addresses to 16:16 addresses and back through the system routines
(a null address without the call), and integers taken as 16:16 values and
back as they are."""
out = ["options lang=4 level=1", 'declare sym=$convert class=10 dtype=14 name="convert"']
for name, dtype in (("p", 4), ("q", 22), ("s", 22), ("back", 4), ("i", 5), ("iq", 22),
                    ("qi", 6)):
    out.append('declare sym=$%s class=6 dtype=%d size=4 align=4 name="%s"' % (name, dtype, name))
out += ["entry sym=$convert linkage=31", "file w", "entry/sym sym=$convert",
        "load/sym sym=$p", "cvt/convert word=4 byte=22", "store/sym sym=$q",
        "load/sym sym=$s", "cvt/convert word=4 byte=4", "store/sym sym=$back",
        "load/sym sym=$i", "cvt/convert word=4 byte=22", "store/sym sym=$iq",
        "load/sym sym=$s", "cvt/convert word=4 byte=6", "store/sym sym=$qi",
        "ret/plain", "exit/plain"]
print("\n".join(out))
