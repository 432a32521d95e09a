#!/usr/bin/python3
"""__memcpy of known counts from 0 to 600 bytes between symbol addresses
(doubleword-aligned) and between pointers (any alignment), its value used
or not, and of a count known at run time: moves through registers at level
3 where the processor and the alignment allow, string instructions with a
separate stack segment (BITS 128), the library routine otherwise.
memcpy_shapes.py LEVEL [PROCESSOR [BITS]] [fp=N]; --twin prints the driver's
table of the procedures."""
import sys

args = [a for a in sys.argv[1:] if not a.startswith("--") and not a.startswith("fp=")]
fp = [a for a in sys.argv[1:] if a.startswith("fp=")]
level = int(args[0]) if args else 1
processor = int(args[1]) if len(args) > 1 else None
bits = int(args[2]) if len(args) > 2 else None
LENGTHS = list(range(41)) + [47, 48, 49, 63, 64, 65, 80, 81, 100, 511, 512, 600]

if "--twin" in sys.argv:
    out = []
    for n in LENGTHS:
        out.append("void ka_%d(void), kp_%d(void);" % (n, n))
    out.append("static const int lengths[] = {%s};" % ", ".join(str(n) for n in LENGTHS))
    out.append("static void (*const symbol_procs[])(void) = {%s};" %
               ", ".join("ka_%d" % n for n in LENGTHS))
    out.append("static void (*const pointer_procs[])(void) = {%s};" %
               ", ".join("kp_%d" % n for n in LENGTHS))
    print("\n".join(out))
    sys.exit(0)

options = "options lang=6 level=%d" % level
if processor is not None:
    options += " proc=%d" % processor
if bits is not None:
    options += " bits=%d" % bits
options += "".join(" " + a for a in fp)
procs = ["ka_%d" % n for n in LENGTHS] + ["kp_%d" % n for n in LENGTHS] + ["var", "var_unused"]
out = [options, "type type=&p4 size=4 dtype=4"]
for p in procs:
    out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p, p))
out.append('declare sym=$memcpy class=11 dtype=14 attr=64 name="__memcpy"')
for name in ("p_dst", "p_src", "r_ptr"):
    out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
out.append('declare sym=$n class=6 dtype=5 size=4 align=4 name="n"')
for name in ("da", "sa"):
    out.append('declare sym=$%s class=6 dtype=13 size=640 align=4 name="%s"' % (name, name))
for p in procs:
    out.append("entry sym=$%s linkage=31" % p)
out += ["entry sym=$memcpy linkage=31 type=&p4", "file w"]


def memcpy(dst, src, count, result):
    return [count, src, dst, "call/call callee=$memcpy args=3", result]


for n in LENGTHS:
    count = "const/value v1=%d dtype=5 size=4" % n
    out.append("entry/sym sym=$ka_%d" % n)
    out += memcpy("addr/sym sym=$da", "addr/sym sym=$sa", count, "eval/plain")
    out += ["ret/plain", "exit/plain"]
    out.append("entry/sym sym=$kp_%d" % n)
    out += memcpy("load/sym sym=$p_dst", "load/sym sym=$p_src", count, "store/sym sym=$r_ptr")
    out += ["ret/plain", "exit/plain"]
out.append("entry/sym sym=$var")
out += memcpy("load/sym sym=$p_dst", "load/sym sym=$p_src", "load/sym sym=$n",
              "store/sym sym=$r_ptr")
out += ["ret/plain", "exit/plain", "entry/sym sym=$var_unused"]
out += memcpy("load/sym sym=$p_dst", "load/sym sym=$p_src", "load/sym sym=$n", "eval/plain")
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
