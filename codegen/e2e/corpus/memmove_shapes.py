#!/usr/bin/python3
"""__memmove of known counts from 0 to 40 bytes and of a count known at run
time, between pointers into one buffer that overlap either way, its value
used: moves through two registers (both loaded before either is stored) at
level 3 for counts up to 8, the library routine otherwise; with a separate
stack segment (BITS 128) known counts above 8 move by string instructions in
the direction the overlap needs.
memmove_shapes.py LEVEL [BITS] [fp=N]; --twin prints the driver's table of the
procedures."""
import sys

args = [a for a in sys.argv[1:] if not a.startswith("--") and not a.startswith("fp=")]
level = int(args[0]) if args else 1
bits = int(args[1]) if len(args) > 1 else None
fp = [a for a in sys.argv[1:] if a.startswith("fp=")]
LENGTHS = list(range(41))

if "--twin" in sys.argv:
    out = ["void km_%d(void);" % n for n in LENGTHS]
    out.append("static const int lengths[] = {%s};" % ", ".join(str(n) for n in LENGTHS))
    out.append("static void (*const procs[])(void) = {%s};" %
               ", ".join("km_%d" % n for n in LENGTHS))
    print("\n".join(out))
    sys.exit(0)

procs = ["km_%d" % n for n in LENGTHS] + ["var"]
options = "options lang=6 level=%d" % level
if bits is not None:
    options += " bits=%d" % bits
options += "".join(" " + a for a in fp)
out = [options, "type type=&p4 size=4 dtype=4"]
for p in procs:
    out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p, p))
out.append('declare sym=$memmove class=11 dtype=14 attr=64 name="__memmove"')
for name in ("p_dst", "p_src", "r_ptr"):
    out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
out.append('declare sym=$n class=6 dtype=5 size=4 align=4 name="n"')
for p in procs:
    out.append("entry sym=$%s linkage=31" % p)
out += ["entry sym=$memmove linkage=31 type=&p4", "file w"]


def memmove(count):
    return [count, "load/sym sym=$p_src", "load/sym sym=$p_dst",
            "call/call callee=$memmove args=3", "store/sym sym=$r_ptr"]


for n in LENGTHS:
    out.append("entry/sym sym=$km_%d" % n)
    out += memmove("const/value v1=%d dtype=5 size=4" % n)
    out += ["ret/plain", "exit/plain"]
out.append("entry/sym sym=$var")
out += memmove("load/sym sym=$n")
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
