#!/usr/bin/python3
"""64-bit division, remainder, absolute value, shifts by the constants 0..70
and by a variable count, widening products and conversions between 64-bit
and 1-, 2- and 4-byte integers, signed (data type 5) and unsigned (6).
The argument is the W-code level (the back end runs one below)."""
import sys

LEVEL = next((int(a) for a in sys.argv[1:] if a.isdigit()), 1)
SHIFTS = 71
# Operations on constants, each (operation, a, b) against C.
VALUES = [0, 1, 7, -1, -7, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000,
          0x7FFFFFFFFFFFFFFF, -0x8000000000000000, 0x123456789ABCDEF0, -0x123456789]
COUNTS = [0, 1, 31, 32, 33, 63, 64, 70]
BINARY = ["add", "sub", "mul", "div", "rem", "div", "rem"]  # 3, 4 signed; 5, 6 unsigned
UNARY = ["neg", "op97", "abs"]
SHIFT_OPS = ["op48", "op49", "op51"]
CASES = []
for a in VALUES:
    for b in VALUES:
        for k, op in enumerate(BINARY):
            if k in (3, 4) and (b == 0 or (a == -0x8000000000000000 and b == -1)):
                continue
            if k in (5, 6) and b == 0:
                continue
            CASES.append((k, a, b))
for a in VALUES:
    for k in range(len(UNARY)):
        CASES.append((7 + k, a, 0))
    for k in range(len(SHIFT_OPS)):
        for c in COUNTS:
            CASES.append((10 + k, a, c))
    if -0x80000000 <= a <= 0xFFFFFFFF:
        CASES.append((13, a, 0))
        CASES.append((14, a, 0))


def u64(v):
    return v & 0xFFFFFFFFFFFFFFFF


if "--twin" in sys.argv:
    print("#include <stdint.h>")
    print("#define N_FOLD %d" % len(CASES))
    print("static const int fold_op[] = {%s};" % ", ".join(str(c[0]) for c in CASES))
    print("static const uint64_t fold_a[] = {%s};" % ", ".join(
        "0x%xull" % u64(c[1]) for c in CASES))
    print("static const uint64_t fold_b[] = {%s};" % ", ".join(
        "0x%xull" % u64(c[2]) for c in CASES))
    sys.exit(0)
NARROW = [("s1", 5, 1), ("u1", 6, 1), ("s2", 5, 2), ("u2", 6, 2), ("s4", 5, 4), ("u4", 6, 4)]

out = ["options lang=4 level=%d" % LEVEL,
       "type type=&s8 size=8 dtype=5", "type type=&u8 size=8 dtype=6"]
for name, dtype, size in NARROW:
    out.append("type type=&%s size=%d dtype=%d" % (name, size, dtype))
PROCS = ("arith", "by_constants", "by_count", "constants", "shared")
for p in PROCS:
    out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p, p))


def scalar(name, dtype, size):
    out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
               (name, dtype, size, size, name))


for name, dtype in (("sa", 5), ("sb", 5), ("ua", 6), ("ub", 6), ("sq", 5), ("sr", 5),
                    ("uq", 6), ("ur", 6), ("sabs", 5), ("smul", 5), ("umul", 6),
                    ("su", 6), ("us", 5), ("vl", 5), ("vr", 5), ("vu", 6)):
    scalar(name, dtype, 8)
# 64-bit integers to and from double and float.
for name, size in (("sd", 8), ("ud", 8), ("sf", 4), ("uf", 4), ("din", 8), ("dun", 8),
                   ("fin", 4), ("fun", 4)):
    scalar(name, 11, size)
for name, dtype in (("dsi", 5), ("dui", 6), ("fsi", 5), ("fui", 6)):
    scalar(name, dtype, 8)
scalar("n", 5, 4)
scalar("ms4", 5, 4)
scalar("mu4", 6, 4)
scalar("vlow", 6, 4)
# Narrow sources, their widenings (signed and unsigned) and the narrowings
# of sa and ua.
for name, dtype, size in NARROW:
    scalar("x" + name, dtype, size)
    scalar("a" + name, dtype, size)
    scalar("b" + name, dtype, size)
    scalar("w" + name + "s", 5, 8)
    scalar("w" + name + "u", 6, 8)
for arr, dtype in (("shl_k", 5), ("sar_k", 5), ("shr_k", 6)):
    out.append('declare sym=$%s class=6 dtype=13 size=%d align=8 name="%s"' %
               (arr, 8 * SHIFTS, arr))
out.append('declare sym=$fold_r class=6 dtype=13 size=%d align=8 name="fold_r"' %
           (8 * len(CASES)))
out.append('declare sym=$shared_w class=6 dtype=13 size=96 align=8 name="shared_w"')
out.append('declare sym=$shared_r class=6 dtype=13 size=48 align=4 name="shared_r"')
out.append("type type=&t4 size=4 dtype=5")
for p in PROCS:
    out.append("entry sym=$%s linkage=31" % p)
out.append("file w")


def binary(a, b, op, res):
    out.extend(["load/sym sym=$%s" % a, "load/sym sym=$%s" % b, "%s/plain" % op,
                "store/sym sym=$%s" % res])


out.append("entry/sym sym=$arith")
binary("sa", "sb", "div", "sq")
binary("sa", "sb", "rem", "sr")
binary("ua", "ub", "div", "uq")
binary("ua", "ub", "rem", "ur")
out.extend(["load/sym sym=$sa", "abs/plain", "store/sym sym=$sabs"])
# Products of widened 4-byte values.
for x, y, t, res in (("xs4", "ms4", 5, "smul"), ("xu4", "mu4", 6, "umul")):
    out.extend(["load/sym sym=$%s" % x, "cvt/convert word=8 byte=%d" % t,
                "load/sym sym=$%s" % y, "cvt/convert word=8 byte=%d" % t, "mul/plain",
                "store/sym sym=$%s" % res])
for src, res, size in (("sa", "sd", 8), ("ua", "ud", 8), ("sa", "sf", 4), ("ua", "uf", 4)):
    out.extend(["load/sym sym=$%s" % src, "cvt/convert word=%d byte=11" % size,
                "store/sym sym=$%s" % res])
for src, res, t in (("din", "dsi", 5), ("dun", "dui", 6), ("fin", "fsi", 5), ("fun", "fui", 6)):
    out.extend(["load/sym sym=$%s" % src, "cvt/convert word=8 byte=%d" % t,
                "store/sym sym=$%s" % res])
out.extend(["load/sym sym=$sa", "cvt/convert word=8 byte=6", "store/sym sym=$su"])
out.extend(["load/sym sym=$ua", "cvt/convert word=8 byte=5", "store/sym sym=$us"])
for name, dtype, size in NARROW:
    for t, suffix in ((5, "s"), (6, "u")):
        out.extend(["load/sym sym=$x%s" % name, "cvt/convert word=8 byte=%d" % t,
                    "store/sym sym=$w%s%s" % (name, suffix)])
    out.extend(["load/sym sym=$sa", "cvt/convert word=%d byte=%d" % (size, dtype),
                "store/sym sym=$a%s" % name])
    out.extend(["load/sym sym=$ua", "cvt/convert word=%d byte=%d" % (size, dtype),
                "store/sym sym=$b%s" % name])
out.extend(["ret/plain", "exit/plain"])

out.append("entry/sym sym=$by_constants")
for k in range(SHIFTS):
    for op, src, arr, t in (("op48", "sa", "shl_k", "s8"), ("op49", "sa", "sar_k", "s8"),
                            ("op51", "ua", "shr_k", "u8")):
        out.extend(["load/sym sym=$%s" % src, "const/value v1=%d dtype=5 size=4" % k,
                    "%s/plain" % op, "store/ref sym=$%s type=&%s offset=%d" % (arr, t, 8 * k)])
out.extend(["ret/plain", "exit/plain"])

out.append("entry/sym sym=$by_count")
for op, src, res in (("op48", "sa", "vl"), ("op49", "sa", "vr"), ("op51", "ua", "vu")):
    out.extend(["load/sym sym=$%s" % src, "load/sym sym=$n", "%s/plain" % op,
                "store/sym sym=$%s" % res])
# Only the low word of the result is used.
out.extend(["load/sym sym=$ua", "load/sym sym=$n", "op51/plain", "cvt/convert word=4 byte=6",
            "store/sym sym=$vlow"])
out.extend(["ret/plain", "exit/plain"])


def const64(v, dtype):
    v = u64(v)
    low, high = v & 0xFFFFFFFF, v >> 32
    s32 = lambda w: w - (1 << 32) if w >> 31 else w
    return "const/value v1=%d v2=%d dtype=%d size=8" % (s32(low), s32(high), dtype)


out.append("entry/sym sym=$constants")
for i, (k, a, b) in enumerate(CASES):
    dtype = 6 if k in (5, 6, 12, 14) else 5
    t = "u8" if dtype == 6 else "s8"
    if k < 7:
        out += [const64(a, dtype), const64(b, dtype), "%s/plain" % BINARY[k]]
    elif k < 10:
        out += [const64(a, dtype), "%s/plain" % UNARY[k - 7]]
    elif k < 13:
        out += [const64(a, dtype), "const/value v1=%d dtype=5 size=4" % b,
                "%s/plain" % SHIFT_OPS[k - 10]]
    else:
        w = a - (1 << 32) if a >= 0x80000000 else a
        out += ["const/value v1=%d dtype=%d size=4" % (w, 5 if k == 13 else 6),
                "cvt/convert word=8 byte=%d" % dtype]
    out.append("store/ref sym=$fold_r type=&%s offset=%d" % (t, 8 * i))
out.extend(["ret/plain", "exit/plain"])

# A sum used by a 64-bit compare and again after the label that the
# compare's jumps end at: v = a + b; if (v REL b) { w[k] = v; r[k] = 1; }
out.append("entry/sym sym=$shared")
label = 1
for k, (a, b, t) in enumerate((("sa", "sb", "s8"), ("ua", "ub", "u8"))):
    for j, rel in enumerate(range(18, 24)):
        slot = 6 * k + j
        out += ["load/sym sym=$%s" % a, "load/sym sym=$%s" % b, "add/plain", "dup/plain",
                "load/sym sym=$%s" % b, "op%d/plain" % rel, "jf/jump v1=%d" % label,
                "store/ref sym=$shared_w type=&%s offset=%d" % (t, 8 * slot),
                "const/value v1=1 dtype=5 size=4",
                "store/ref sym=$shared_r type=&t4 offset=%d" % (4 * slot),
                "label/labelref label=%d" % label]
        label += 1
out.extend(["ret/plain", "exit/plain"])
print("\n".join(out))
