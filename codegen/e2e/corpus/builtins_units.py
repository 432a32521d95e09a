#!/usr/bin/python3
"""Built-in calls: __memcpy, __memmove and __memset (expanded, or memset
called out of line without optimisation) and __strcat (a call of strcat),
each in a procedure of its own over the pointers and counts the driver
sets. Run as builtins_oN.py at W-code level N + 1."""


def unit(level):
    out = ["options lang=5 level=%d" % level]
    procs = [("do_memcpy", "__memcpy", 3), ("do_memmove", "__memmove", 3),
             ("do_memset", "__memset", 3), ("do_strcat", "__strcat", 2)]
    for proc, _, _ in procs:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (proc, proc))
    for _, name, _ in procs:
        out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (name[2:], name))
    for name in ("p_dst", "p_src", "r_result"):
        out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
    for name in ("n", "c"):
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
    out.append("type type=&p4 size=4 dtype=4")
    for proc, _, _ in procs:
        out.append("entry sym=$%s linkage=31" % proc)
    for _, name, _ in procs:
        out.append("entry sym=$%s linkage=31 type=&p4" % name[2:])
    out.append("file w")
    for proc, name, args in procs:
        out.append("entry/sym sym=$%s" % proc)
        # Arguments are pushed last first.
        if args == 3:
            out.append("load/sym sym=$n")
        out.append("load/sym sym=$c" if name == "__memset" else "load/sym sym=$p_src")
        out.append("load/sym sym=$p_dst")
        out.append("call/call callee=$%s args=%d" % (name[2:], args))
        out.append("store/sym sym=$r_result")
        out += ["ret/plain", "exit/plain"]
    print("\n".join(out))
