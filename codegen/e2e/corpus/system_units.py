#!/usr/bin/python3
"""System built-ins expanded in line: atomic and locked updates of a word,
bit test and set, exchanges, the flags register, the time-stamp counter and
processor identification run against the C twin; port, interrupt and
thread-block accesses are only assembled (the listing checker reads their
bytes back). Run as system_oN.py at W-code level N + 1."""

# procedure, built-in, arguments (first argument first; "#k" a constant),
# result variable (None: the call is a statement), conversion of the result
PROCS = [
    ("do_inc4", "__inc4", ["p_w"], "r_int", None),
    ("do_dec4", "__dec4", ["p_w"], "r_int", None),
    ("do_smp_inc4", "__smp_inc4", ["p_w"], "r_int", None),
    ("do_smp_dec4", "__smp_dec4", ["p_w"], "r_int", None),
    ("do_xadd4", "__xadd4", ["p_w", "v"], "r_int", None),
    ("do_smp_xadd4", "__smp_xadd4", ["p_w", "v"], "r_int", None),
    ("do_cmpxchg4", "__cmpxchg4", ["p_w", "v", "cmp"], "r_int", None),
    ("do_smp_cmpxchg4", "__smp_cmpxchg4", ["p_w", "v", "cmp"], "r_int", None),
    ("do_bts", "__bts", ["p_w", "k"], "r_int", None),
    ("do_btr", "__btr", ["p_w", "k"], "r_int", None),
    ("do_smp_bts35", "__smp_bts", ["p_w", "#35"], "r_int", None),
    ("do_smp_btr5", "__smp_btr", ["p_w", "#5"], "r_int", None),
    ("do_lxchg", "__lxchg", ["p_w", "v"], "r_int", None),
    ("do_cxchg", "__cxchg", ["p_w", "c8"], "r_int", 6),
    ("do_set_get_flags", "__setCPUFlags", ["v"], None, None),
    ("do_rdtsc", "__rdtsc", [], "r_int", None),
    ("do_cpuid", "__cpuid", ["v", "p_w"], "r_ptr", None),
    ("do_cpuid_only", "__cpuid", ["#0", "#0"], None, None),
    ("do_fence", "__fence", [], None, None),
    # assembled only
    ("do_inpb", "__inpb", ["#128"], "r_int", 6),
    ("do_inpw", "__inpw", ["k"], "r_int", 6),
    ("do_inpd", "__inpd", ["#256"], "r_int", None),
    ("do_outpb", "__outpb", ["#128", "c8"], None, None),
    ("do_outpw", "__outpw", ["k", "v"], None, None),
    ("do_outpd", "__outpd", ["#255", "v"], None, None),
    ("do_int3", "__interrupt", ["#3"], None, None),
    ("do_int33", "__interrupt", ["#33"], None, None),
    ("do_enable", "__enable", [], None, None),
    ("do_disable", "__disable", [], None, None),
    ("do_intreturn", "__intreturn", [], None, None),
    ("do_get_tib", "__getTIBvalue", ["#24"], "r_int", None),
    ("do_get_tib_var", "__getTIBvalue", ["k"], "r_int", None),
    ("do_put_tib", "__putTIBvalue", ["#4", "v"], None, None),
    ("do_put_tib_var", "__putTIBvalue", ["k", "v"], None, None),
    ("do_tls", "__getTLSindex", [], "r_int", None),
]
# Branches on a built-in's value: procedure, built-in, arguments, the test
# ("op18" equal to 0, "ne" not equal to 0, None the value itself); r_int is
# 1 when the branch is taken, else 2.
BRANCHES = [
    ("if_inc4_eq", "__inc4", ["p_w"], "op18"),
    ("if_dec4_ne", "__dec4", ["p_w"], "ne"),
    ("if_smp_inc4", "__smp_inc4", ["p_w"], None),
    ("if_smp_dec4_eq", "__smp_dec4", ["p_w"], "op18"),
    ("if_cmpxchg4_eq", "__cmpxchg4", ["p_w", "v", "cmp"], "op18"),
]
TYPES = {"__cxchg": "&u1", "__inpb": "&u1", "__inpw": "&u2", "__cpuid": "&p4",
         "__getTIBvalue": "&t4"}


def unit(level):
    out = ["options lang=6 level=%d" % level, "type type=&p4 size=4 dtype=4",
           "type type=&t4 size=4 dtype=5", "type type=&u1 size=1 dtype=6",
           "type type=&u2 size=2 dtype=6"]
    names = sorted({b for _, b, _, _, _ in PROCS} | {"__getCPUFlags"})
    sym = {b: "b" + b.strip("_") for b in names}
    procs = [p for p, _, _, _, _ in PROCS] + [p for p, _, _, _ in BRANCHES]
    for proc in procs:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (proc, proc))
    for b in names:
        out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (sym[b], b))
    for name in ("p_w", "r_ptr"):
        out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
    for name in ("v", "cmp", "k", "r_int"):
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
    out.append('declare sym=$c8 class=6 dtype=6 size=1 align=1 name="c8"')
    for proc in procs:
        out.append("entry sym=$%s linkage=31" % proc)
    for b in names:
        out.append("entry sym=$%s linkage=31 type=%s" % (sym[b], TYPES.get(b, "&t4")))
    out.append("file w")
    for proc, b, args, result, convert in PROCS:
        out.append("entry/sym sym=$%s" % proc)
        for a in reversed(args):  # pushed last first
            if a.startswith("#"):
                out.append("const/value v1=%s dtype=5 size=4" % a[1:])
            else:
                out.append("load/sym sym=$%s" % a)
        out.append("call/call callee=$%s args=%d" % (sym[b], len(args)))
        if convert:
            out.append("cvt/convert word=4 byte=%d" % convert)
        out.append("store/sym sym=$%s" % result if result else "eval/plain")
        if b == "__setCPUFlags":
            out.append("call/call callee=$%s args=0" % sym["__getCPUFlags"])
            out.append("store/sym sym=$r_int")
        out += ["ret/plain", "exit/plain"]
    for proc, b, args, test in BRANCHES:
        out.append("entry/sym sym=$%s" % proc)
        out += ["load/sym sym=$%s" % a for a in reversed(args)]
        out.append("call/call callee=$%s args=%d" % (sym[b], len(args)))
        if test:
            out += ["const/value v1=0 dtype=5 size=4", "%s/plain" % test]
        out += ["jt/jump v1=1", "const/value v1=2 dtype=5 size=4", "store/sym sym=$r_int",
                "jmp/jump v1=2", "label/labelref label=1", "const/value v1=1 dtype=5 size=4",
                "store/sym sym=$r_int", "label/labelref label=2", "ret/plain", "exit/plain"]
    print("\n".join(out))
