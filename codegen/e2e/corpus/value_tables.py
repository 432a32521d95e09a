#!/usr/bin/python3
"""Select statements whose alternatives store constants and then leave the
same way: from level 2 on they become loads from tables of the constants.
With --twin: the same selects in C, one function per select that gives what
each variable holds afterwards."""
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
from jump_tables import case_line  # noqa: E402

# Variables: name -> (dtype, size, C type).
VARIABLES = {
    "x": (6, 4, "unsigned"),
    "sx": (5, 4, "int"),
    "r": (5, 4, "int"),
    "s2": (5, 4, "int"),
    "h": (5, 2, "short"),
    "c": (5, 1, "signed char"),
}
# Results a procedure may change, in the order the driver prints them.
RESULTS = ["x", "sx", "r", "s2", "h", "c"]

# (procedure, selector, alternatives, returns a value): an alternative is
# (cases, stores); a case is a value, a (low, high) range or "otherwise"; a
# store is (variable, value), or ("return", value) for the procedure's result.
SELECTS = [
    # Dense from 0, every value its own alternative.
    ("vt_dense", "x", [([v], [("r", k)]) for v, k in enumerate([3, 1, 4, 1, 5, 9, 2, 6])] +
     [(["otherwise"], [("r", 99)])], False),
    # Holes inside the table take the otherwise alternative's value.
    ("vt_gaps", "x", [([v], [("r", 10 * v)]) for v in [1, 2, 4, 5, 6, 8]] +
     [(["otherwise"], [("r", -7)])], False),
    # Holes and no otherwise: the holes change nothing, so no table of values.
    ("vt_nodefault", "x", [([v], [("r", 10 * v)]) for v in [1, 2, 4, 5, 6, 8]], False),
    # Two stores each.
    ("vt_two", "x", [([v], [("r", 3 * v), ("s2", 100 - v)]) for v in range(10, 18)] +
     [(["otherwise"], [("r", 0), ("s2", 0)])], False),
    # Two-byte and one-byte elements, negative values among them.
    ("vt_short", "x", [([v], [("h", k)]) for v, k in
                       enumerate([-300, 32767, -32768, 0, 1, -1, 1234])] +
     [(["otherwise"], [("h", 5)])], False),
    ("vt_char", "x", [([v], [("c", k)]) for v, k in
                      enumerate([-128, 127, -1, 0, 65, 7, -100])] +
     [(["otherwise"], [("c", 3)])], False),
    # A signed selector around zero.
    ("vt_signed", "sx", [([v], [("r", v * v - 5)]) for v in range(-3, 5)] +
     [(["otherwise"], [("r", 50)])], False),
    # The first store writes the selector itself.
    ("vt_selfsel", "x", [([v], [("x", 100 + v), ("r", v * v)]) for v in range(0, 6)] +
     [(["otherwise"], [("x", 7), ("r", 7)])], False),
    # Ranges share a label.
    ("vt_ranges", "x", [([(10, 12)], [("r", 1)]), ([(13, 15)], [("r", 2)]), ([16], [("r", 3)]),
                        ([17], [("r", 4)]), (["otherwise"], [("r", 99)])], False),
    # Each alternative returns its value.
    ("vt_ret", "x", [([v], [("return", 7 * v - 3)]) for v in range(0, 7)] +
     [(["otherwise"], [("return", -1)])], True),
]


def unit():
    out = ["options lang=4 level=2", "type type=&t4 size=4 dtype=5"]
    for name, _, _, _ in SELECTS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
    for var, (dtype, size, _) in VARIABLES.items():
        out.append('declare sym=$%s class=6 dtype=%d size=%d align=%d name="%s"' %
                   (var, dtype, size, size, var))
    for name, _, _, returns in SELECTS:
        out.append("entry sym=$%s linkage=31%s" % (name, " type=&t4" if returns else ""))
    out.append("file w")
    for name, sel, alternatives, returns in SELECTS:
        size = VARIABLES[sel][1]
        out += ["entry/sym sym=$%s" % name, "load/sym sym=$%s" % sel, "select/plain"]
        for cases, stores in alternatives:
            out += [case_line(case, size) for case in cases]
            for var, value in stores:
                if var == "return":
                    out += ["const/value v1=%d dtype=5 size=4" % value,
                            "callval/value dtype=5 size=4", "ret/plain"]
                else:
                    dtype, vsize, _ = VARIABLES[var]
                    out += ["const/value v1=%d dtype=%d size=%d" % (value, dtype, vsize),
                            "store/sym sym=$%s" % var]
            out.append("op91/plain")
        out.append("endselect/plain")
        if returns:
            out += ["const/value v1=-2 dtype=5 size=4", "callval/value dtype=5 size=4"]
        out += ["ret/plain", "exit/plain"]
    return "\n".join(out)


def twin():
    out = ["struct state { %s };" % " ".join("%s %s;" % (VARIABLES[v][2], v) for v in RESULTS)]
    for name, sel, alternatives, returns in SELECTS:
        ctype = VARIABLES[sel][2]
        out.append("static int c_%s(struct state *st) {" % name)
        out.append("  %s v = st->%s;" % (ctype, sel))
        out.append("  switch (v) {")
        default = None
        for cases, stores in alternatives:
            body = []
            for var, value in stores:
                body.append("return %d;" % value if var == "return" else
                            "st->%s = %d;" % (var, value))
            body.append("return -2;")
            for case in cases:
                if case == "otherwise":
                    default = body
                elif isinstance(case, tuple):
                    out.append("  case %d ... %d: %s" % (case + (" ".join(body),)))
                else:
                    out.append("  case %d: %s" % (case, " ".join(body)))
        out.append("  default: %s" % " ".join(default or ["return -2;"]))
        out.append("  }")
        out.append("}")
    out.append("#define SELECTS(X) " + " ".join(
        "X(%s, %s, %d)" % (s[0], s[1], 1 if s[3] else 0) for s in SELECTS))
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if len(sys.argv) > 1 and sys.argv[1] == "--twin" else unit())
