#!/usr/bin/python3
"""__memset of known counts from 0 to 1100 bytes into a doubleword-aligned
symbol and through pointers of any alignment, with a constant fill byte and
one known at run time, its value used or not, and of a count known at run
time: stores of the replicated byte up to 51 bytes, rep stosd with its tail
above, with an alignment step before long fills.
memset_shapes.py LEVEL [PROCESSOR]; --twin prints the driver's table."""
import sys

args = [a for a in sys.argv[1:] if not a.startswith("--")]
level = int(args[0]) if args else 1
processor = int(args[1]) if len(args) > 1 else None
LENGTHS = list(range(56)) + [63, 64, 100, 511, 512, 513, 515, 1024, 1100]

if "--twin" in sys.argv:
    out = []
    for n in LENGTHS:
        out.append("void ks_%d(void), kp_%d(void), kv_%d(void);" % (n, n, n))
    out.append("static const int lengths[] = {%s};" % ", ".join(str(n) for n in LENGTHS))
    for kind in ("ks", "kp", "kv"):
        out.append("static void (*const %s_procs[])(void) = {%s};" %
                   (kind, ", ".join("%s_%d" % (kind, n) for n in LENGTHS)))
    print("\n".join(out))
    sys.exit(0)

options = "options lang=6 level=%d" % level
if processor is not None:
    options += " proc=%d" % processor
procs = ["%s_%d" % (k, n) for k in ("ks", "kp", "kv") for n in LENGTHS]
procs += ["var", "var_unused", "var_symbol"]
out = [options, "type type=&p4 size=4 dtype=4"]
for p in procs:
    out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p, p))
out.append('declare sym=$memset class=11 dtype=14 attr=64 name="__memset"')
for name in ("p_dst", "r_ptr"):
    out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
for name in ("n", "c"):
    out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
out.append('declare sym=$da class=6 dtype=13 size=1200 align=4 name="da"')
for p in procs:
    out.append("entry sym=$%s linkage=31" % p)
out += ["entry sym=$memset linkage=31 type=&p4", "file w"]


def memset(dst, fill, count, result):
    return [count, fill, dst, "call/call callee=$memset args=3", result]


DST, SYM, FILL = "load/sym sym=$p_dst", "addr/sym sym=$da", "load/sym sym=$c"
for n in LENGTHS:
    count = "const/value v1=%d dtype=5 size=4" % n
    bodies = {
        "ks": memset(SYM, "const/value v1=165 dtype=5 size=4", count, "eval/plain"),
        "kp": memset(DST, "const/value v1=90 dtype=5 size=4", count, "store/sym sym=$r_ptr"),
        "kv": memset(DST, FILL, count, "store/sym sym=$r_ptr"),
    }
    for kind, body in bodies.items():
        out.append("entry/sym sym=$%s_%d" % (kind, n))
        out += body + ["ret/plain", "exit/plain"]
out.append("entry/sym sym=$var")
out += memset(DST, FILL, "load/sym sym=$n", "store/sym sym=$r_ptr")
out += ["ret/plain", "exit/plain", "entry/sym sym=$var_unused"]
out += memset(DST, "const/value v1=0 dtype=5 size=4", "load/sym sym=$n", "eval/plain")
out += ["ret/plain", "exit/plain", "entry/sym sym=$var_symbol"]
out += memset(SYM, FILL, "load/sym sym=$n", "eval/plain")
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
