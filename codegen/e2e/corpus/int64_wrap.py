#!/usr/bin/python3
"""64-bit shifts under the option that takes shift counts mod 64: by the
constants 0..70 and by a variable count."""
SHIFTS = 71
out = ["options lang=4 level=1 bits=0x2000",
       "type type=&s8 size=8 dtype=5", "type type=&u8 size=8 dtype=6"]
for p in ("by_constants", "by_count"):
    out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p, p))
for name, dtype in (("sa", 5), ("ua", 6), ("vl", 5), ("vr", 5), ("vu", 6)):
    out.append('declare sym=$%s class=6 dtype=%d size=8 align=8 name="%s"' % (name, dtype, name))
out.append('declare sym=$n class=6 dtype=5 size=4 align=4 name="n"')
out.append('declare sym=$vlow class=6 dtype=6 size=4 align=4 name="vlow"')
for arr in ("shl_k", "sar_k", "shr_k"):
    out.append('declare sym=$%s class=6 dtype=13 size=%d align=8 name="%s"' %
               (arr, 8 * SHIFTS, arr))
for p in ("by_constants", "by_count"):
    out.append("entry sym=$%s linkage=31" % p)
out.append("file w")
out.append("entry/sym sym=$by_constants")
for k in range(SHIFTS):
    for op, src, arr, t in (("op48", "sa", "shl_k", "s8"), ("op49", "sa", "sar_k", "s8"),
                            ("op51", "ua", "shr_k", "u8")):
        out += ["load/sym sym=$%s" % src, "const/value v1=%d dtype=5 size=4" % k,
                "%s/plain" % op, "store/ref sym=$%s type=&%s offset=%d" % (arr, t, 8 * k)]
out += ["ret/plain", "exit/plain", "entry/sym sym=$by_count"]
for op, src, res in (("op48", "sa", "vl"), ("op49", "sa", "vr"), ("op51", "ua", "vu")):
    out += ["load/sym sym=$%s" % src, "load/sym sym=$n", "%s/plain" % op,
            "store/sym sym=$%s" % res]
out += ["load/sym sym=$ua", "load/sym sym=$n", "op51/plain", "cvt/convert word=4 byte=6",
        "store/sym sym=$vlow", "ret/plain", "exit/plain"]
print("\n".join(out))
