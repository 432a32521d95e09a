#!/usr/bin/python3
"""Shifts left, arithmetic right and logical right by the constants 0..40
(results into arrays) and by a variable count."""
print("options lang=5 level=1")
print("type type=&t4 size=4 dtype=5")
print("type type=&u4 size=4 dtype=6")
print('declare sym=$by_constants class=10 dtype=14 name="by_constants"')
print('declare sym=$by_count class=10 dtype=14 name="by_count"')
print('declare sym=$x class=6 dtype=5 size=4 align=4 name="x"')
print('declare sym=$ux class=6 dtype=6 size=4 align=4 name="ux"')
print('declare sym=$c class=6 dtype=5 size=4 align=4 name="c"')
for name in ("r_shl", "r_sar", "r_shr"):
    print('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
for name in ("a_shl", "a_sar", "a_shr"):
    print('declare sym=$%s class=6 dtype=13 size=164 align=4 name="%s"' % (name, name))
print("entry sym=$by_constants linkage=31")
print("entry sym=$by_count linkage=31")
print("file w")
print("entry/sym sym=$by_constants")
for k in range(41):
    for op, src, arr in (("op48", "x", "a_shl"), ("op49", "x", "a_sar"), ("op51", "ux", "a_shr")):
        print("load/sym sym=$%s" % src)
        print("const/value v1=%d dtype=5 size=4" % k)
        print("%s/plain" % op)
        print("store/ref sym=$%s type=&t4 offset=%d" % (arr, 4 * k))
print("ret/plain")
print("exit/plain")
print("entry/sym sym=$by_count")
for op, src, r in (("op48", "x", "r_shl"), ("op49", "x", "r_sar"), ("op51", "ux", "r_shr")):
    print("load/sym sym=$%s" % src)
    print("load/sym sym=$c")
    print("%s/plain" % op)
    print("store/sym sym=$%s" % r)
print("ret/plain")
print("exit/plain")
