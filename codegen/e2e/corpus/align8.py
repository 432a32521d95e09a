#!/usr/bin/python3
"""8-byte alignment of floating arguments: procedures with frames of
several sizes call C routines with a double among integers, before and after
calls without one, and one procedure calls another that then passes a double
on; the C routines check that the double lies on an 8-byte boundary.
Argument: the unit's optimisation level (default 1).
With --twin: the declarations of the procedures."""
import sys

LEVEL = 1
for arg in sys.argv[1:]:
    if arg != "--twin":
        LEVEL = int(arg)

# C routines: name -> argument kinds, first argument first ("d" the double
# global dx, "i" the tag of the call).
ROUTINES = {"cd": "di", "cid": "idi", "ciid": "iidi", "cdi": "dii", "cnone": "i", "cnone2": "ii"}
# Procedures: name -> (frame bytes, calls as (routine, tag) or ("=proc", 0)).
PROCS = {
    "a1": (0, [("cd", 1)]),
    "a2": (4, [("cid", 2)]),
    "a3": (8, [("ciid", 3)]),
    "a4": (12, [("cdi", 4)]),
    "a5": (4, [("cnone", 5), ("cid", 6), ("cnone2", 7), ("cd", 8), ("cnone", 9)]),
    "a6": (8, [("cnone", 10), ("=a1", 0), ("ciid", 11), ("=a4", 0)]),
    "a7": (0, [("cnone2", 12), ("cnone2", 13), ("cdi", 14)]),
}


def unit():
    out = ["options lang=5 level=%d" % LEVEL, "type type=&t4 size=4 dtype=5",
           'declare sym=$dval class=6 dtype=11 size=8 align=8 name="dval"',
           'declare sym=$sink class=6 dtype=5 size=4 align=4 name="sink"']
    for name in ROUTINES:
        out.append('declare sym=$%s class=11 dtype=14 name="%s"' % (name, name))
    for name, (frame, _) in PROCS.items():
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        if frame:
            out.append('declare sym=$%s_loc class=1 dtype=13 size=%d align=4 owner=$%s '
                       'name="%s_loc"' % (name, frame, name, name))
    for name in ROUTINES:
        out.append("entry sym=$%s linkage=31" % name)
    for name in PROCS:
        out.append("entry sym=$%s linkage=31" % name)
    out.append("file w")
    for name, (_, calls) in PROCS.items():
        out.append("entry/sym sym=$%s" % name)
        for routine, tag in calls:
            if routine.startswith("="):
                out.append("call/call callee=$%s args=0" % routine[1:])
                out.append("store/sym sym=$sink")
                continue
            kinds = ROUTINES[routine]
            # Arguments are delivered from the last one to the first.
            for k, kind in reversed(list(enumerate(kinds))):
                if kind == "d":
                    out.append("load/sym sym=$dval")
                elif k == len(kinds) - 1:
                    out.append("const/value v1=%d dtype=5 size=4" % tag)
                else:
                    out.append("const/value v1=%d dtype=5 size=4" % (100 + k))
            out.append("call/call callee=$%s args=%d" % (routine, len(kinds)))
            out.append("store/sym sym=$sink")
        out += ["ret/plain", "exit/plain"]
    return "\n".join(out)


def twin():
    out = ["void %s(void);" % name for name in PROCS]
    tags = sorted(t for _, calls in PROCS.values() for r, t in calls
                  if not r.startswith("=") and "d" in ROUTINES[r])
    out.append("static const int double_tags[] = {%s};" % ", ".join(map(str, tags)))
    return "\n".join(out)


if __name__ == "__main__":
    print(twin() if "--twin" in sys.argv else unit())
