#!/usr/bin/python3
"""Products of two widened 4-byte values where one widening is shared with
another statement: through dup, or found again by common-subexpression
elimination before the product (translated there) or after it (translated
with the product). The argument is the W-code level (the back end runs one
below)."""
import sys

LEVEL = next((int(a) for a in sys.argv[1:] if a.isdigit()), 2)
out = ["options lang=4 level=%d" % LEVEL,
       'declare sym=$before class=10 dtype=14 name="before"',
       'declare sym=$after class=10 dtype=14 name="after"',
       'declare sym=$duplicated class=10 dtype=14 name="duplicated"']
for name, dtype, size in (("xs", 5, 4), ("ms", 5, 4), ("xu", 6, 4), ("mu", 6, 4),
                          ("sw", 5, 8), ("smul", 5, 8), ("uw", 6, 8), ("umul", 6, 8)):
    out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
               (name, dtype, size, size, name))
out += ["entry sym=$before linkage=31", "entry sym=$after linkage=31",
        "entry sym=$duplicated linkage=31", "file w"]
pairs = (("xs", "ms", 5, "sw", "smul"), ("xu", "mu", 6, "uw", "umul"))


def widen(x, t):
    return ["load/sym sym=$%s" % x, "cvt/convert word=8 byte=%d" % t]


# w = widen(x); p = widen(x) * widen(m): the widening is stored first.
out.append("entry/sym sym=$before")
for x, m, t, w, p in pairs:
    out += widen(x, t) + ["store/sym sym=$%s" % w]
    out += widen(x, t) + widen(m, t) + ["mul/plain", "store/sym sym=$%s" % p]
out += ["ret/plain", "exit/plain"]
# p = widen(x) * widen(m); w = widen(x): the product comes first.
out.append("entry/sym sym=$after")
for x, m, t, w, p in pairs:
    out += widen(x, t) + widen(m, t) + ["mul/plain", "store/sym sym=$%s" % p]
    out += widen(x, t) + ["store/sym sym=$%s" % w]
out += ["ret/plain", "exit/plain"]
# w = p = widen(x) * widen(m) through dup.
out.append("entry/sym sym=$duplicated")
for x, m, t, w, p in pairs:
    out += widen(x, t) + ["dup/plain", "store/sym sym=$%s" % w]
    out += widen(m, t) + ["mul/plain", "store/sym sym=$%s" % p]
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
