#!/usr/bin/python3
"""Select statements at level 2 whose dense cases jump through tables, and
multiway branches without a default. With --twin: the same cases as C
switch statements."""
import sys

# (procedure, selector, alternatives): an alternative is (case list, stored
# value or None for an empty body); a case is a value, a (low, high) range or
# "otherwise". Selectors: x unsigned 4 bytes, y unsigned 2 bytes.
SELECTS = [
    # A table from the base: 1..8.
    ("jt1", "x", [([v], 10 * v) for v in range(1, 9)] + [(["otherwise"], 99)]),
    # A value, a table that is not the last test, a value.
    ("jt2", "x", [([2], 1)] + [([v], v) for v in range(100, 108)] + [([1000], 3)]),
    # 2-byte selectors: from the base, and rebased by 300.
    ("jt3", "y", [([v], v) for v in range(1, 7)] + [(["otherwise"], 99)]),
    ("jt4", "y", [([v], v) for v in range(300, 307)]),
    # Ranges in a table rebased by 10.
    ("jt5", "x", [([(10, 12)], 1), ([(13, 15)], 2), ([(16, 18)], 3), ([20], 4),
                  (["otherwise"], 99)]),
    # An empty alternative inside a table goes to the end.
    ("jt6", "x", [([1], None), ([2], 20), ([3], 30), ([4], 40)]),
    # Too sparse for a table: tests.
    ("sparse", "x", [([100], 1), ([200], 2), ([300], 3), (["otherwise"], 99)]),
]

# Multiway branches of x: indexes 0 and 1 -> 1, 3 -> 2, else the default 99;
# mw1's default is the label after it, mw2 has none there.
MULTIWAYS = ["mw1", "mw2"]


def case_line(case, size):
    """The W-code case line of a value, a (low, high) range or "otherwise"."""
    if case == "otherwise":
        return "case/value dtype=1 size=%d" % size
    if isinstance(case, tuple):
        return "case/value v1=%d v2=%d dtype=3 size=%d" % (case + (size,))
    return "case/value v1=%d dtype=2 size=%d" % (case, size)


def unit():
    out = ["options lang=4 level=2"]
    for name in [s[0] for s in SELECTS] + MULTIWAYS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
    out.append('declare sym=$x class=6 dtype=6 size=4 align=4 name="x"')
    out.append('declare sym=$y class=6 dtype=6 size=2 align=2 name="y"')
    out.append('declare sym=$r class=6 dtype=5 size=4 align=4 name="r"')
    for name in [s[0] for s in SELECTS] + MULTIWAYS:
        out.append("entry sym=$%s linkage=31" % name)
    out.append("file w")
    for name, sel, alternatives in SELECTS:
        size = 4 if sel == "x" else 2
        out += ["entry/sym sym=$%s" % name, "load/sym sym=$%s" % sel, "select/plain"]
        for cases, value in alternatives:
            out += [case_line(case, size) for case in cases]
            if value is not None:
                out += ["const/value v1=%d dtype=5 size=4" % value, "store/sym sym=$r"]
            out.append("op91/plain")
        out += ["endselect/plain", "ret/plain", "exit/plain"]
    set_r = lambda v: ["const/value v1=%d dtype=5 size=4" % v, "store/sym sym=$r", "ret/plain"]
    for i, name in enumerate(MULTIWAYS):
        out += ["entry/sym sym=$%s" % name, "load/sym sym=$x", "switch/jump v1=3 v2=2",
                "op125/imm3 v1=0 v2=1 v3=%d" % (10 * i + 1),
                "op125/imm3 v1=3 v2=3 v3=%d" % (10 * i + 2)]
        if name == "mw1":
            out.append("label/labelref label=%d" % (10 * i + 3))
        out += set_r(99)
        out += ["label/labelref label=%d" % (10 * i + 1)] + set_r(1)
        out += ["label/labelref label=%d" % (10 * i + 2)] + set_r(2)
        out.append("exit/plain")
    return "\n".join(out)


def twin():
    out = []
    for name, sel, alternatives in SELECTS:
        out.append("static int c_%s(unsigned v) {" % name)
        out.append("  switch (v) {")
        default = -1
        for cases, value in alternatives:
            result = -1 if value is None else value
            for case in cases:
                if case == "otherwise":
                    default = result
                elif isinstance(case, tuple):
                    out.append("  case %du ... %du: return %d;" % (case + (result,)))
                else:
                    out.append("  case %du: return %d;" % (case, result))
        out.append("  default: return %d;" % default)
        out.append("  }")
        out.append("}")
    out.append("#define SELECTS(X) " + " ".join("X(%s, %s)" % (s[0], s[1]) for s in SELECTS))
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if len(sys.argv) > 1 and sys.argv[1] == "--twin" else unit())
