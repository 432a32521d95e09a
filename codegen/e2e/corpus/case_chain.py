#!/usr/bin/python3
"""Select statements over a selector passed as a parameter: values, a range,
with and without "otherwise", only "otherwise", and an empty alternative."""
import sys

LEVEL = 1

# (procedure, alternatives): an alternative is (case list, stored value or
# None for an empty body); a case is a value, a (low, high) range or
# "otherwise".
PROCS = [
    ("sw1", [([1, 2, 3], 100), ([4], 200), ([(10, 20)], 300), (["otherwise"], 400)]),
    ("sw2", [([1, 2, 3], 100), ([4], 200), ([(10, 20)], 300)]),
    ("sw3", [(["otherwise"], 400)]),
    ("sw4", [([5], None), ([6], 600), (["otherwise"], 700)]),
]


def unit(level):
    out = ["options lang=4 level=%d" % level]
    for name, _ in PROCS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        out.append('declare sym=$%s_x class=2 dtype=5 size=4 owner=$%s name="x"' % (name, name))
    out.append('declare sym=$r class=6 dtype=5 size=4 align=4 name="r"')
    for name, _ in PROCS:
        out.append("entry sym=$%s linkage=31" % name)
    out.append("file w")
    for name, alternatives in PROCS:
        out += ["entry/sym sym=$%s" % name, "parm/sym sym=$%s_x" % name,
                "load/sym sym=$%s_x" % name, "select/plain"]
        for cases, value in alternatives:
            for case in cases:
                if case == "otherwise":
                    out.append("case/value dtype=1 size=4")
                elif isinstance(case, tuple):
                    out.append("case/value v1=%d v2=%d dtype=3 size=4" % case)
                else:
                    out.append("case/value v1=%d dtype=2 size=4" % case)
            if value is not None:
                out += ["const/value v1=%d dtype=5 size=4" % value, "store/sym sym=$r"]
            out.append("op91/plain")
        out += ["endselect/plain", "ret/plain", "exit/plain"]
    return "\n".join(out)


if __name__ == "__main__":
    print(unit(int(sys.argv[1]) if len(sys.argv) > 1 else LEVEL))
