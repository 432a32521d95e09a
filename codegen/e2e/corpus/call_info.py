#!/usr/bin/python3
"""Call information read by a caller: ci_leaf, compiled first, adds 3 to
ci_n and sets ci_m to (ci_m ^ ci_n) & (ci_m + 1), code that changes eax and
edx but not ecx; ci_caller, after it, keeps five automatics in registers
through a loop of 100 rounds that calls ci_leaf in each. At level 3 the
caller learns from the leaf's call information that ecx survives the call
and keeps a value there across it, where edx's value is moved or stored
(call_info_o2.check). With "shared", the leaf is a public procedure kept
once in a section group of its own: another unit's copy may stand for it,
so the caller relies on nothing (call_info_shared_o2.check).
Arguments: the unit's optimisation level (default 1), then "shared"."""
import sys

LEVEL = int(sys.argv[1]) if len(sys.argv) > 1 else 1
SHARED = "shared" in sys.argv[2:]
AUTOS = ["i", "s1", "s2", "s3", "s4"]
# s1 += i, s2 ^= i, s3 -= i, s4 += 3 * i
UPDATES = [("s1", "add", 1), ("s2", "xor", 1), ("s3", "sub", 1), ("s4", "add", 3)]


def unit():
    out = ["options lang=4 level=%d" % LEVEL,
           'declare sym=$leaf class=10 dtype=14%s name="ci_leaf"' % (" attr=0x00020000" if SHARED else ""),
           'declare sym=$caller class=10 dtype=14 name="ci_caller"',
           'declare sym=$n class=6 dtype=5 size=4 align=4 name="ci_n"',
           'declare sym=$r class=6 dtype=5 size=4 align=4 name="ci_r"',
           'declare sym=$m class=6 dtype=5 size=4 align=4 name="ci_m"']
    out += ['declare sym=$%s class=1 dtype=5 size=4 owner=$caller name="%s"' % (v, v)
            for v in AUTOS]
    out += ["entry sym=$leaf linkage=31", "entry sym=$caller linkage=31", "file w",
            "entry/sym sym=$leaf", "load/sym sym=$n", "const/value v1=3 dtype=5 size=4",
            "add/plain", "store/sym sym=$n",
            "load/sym sym=$m", "load/sym sym=$n", "xor/plain", "load/sym sym=$m",
            "const/value v1=1 dtype=5 size=4", "add/plain", "and/plain",
            "store/sym sym=$m",
            "ret/plain", "exit/plain",
            "entry/sym sym=$caller"]
    for v in AUTOS:
        out += ["const/value v1=0 dtype=5 size=4", "store/sym sym=$%s" % v]
    out.append("label/labelref label=1")
    for v, op, times in UPDATES:
        out += ["load/sym sym=$%s" % v, "load/sym sym=$i"]
        if times != 1:
            out += ["const/value v1=%d dtype=5 size=4" % times, "mul/plain"]
        out += ["%s/plain" % op, "store/sym sym=$%s" % v]
    out += ["call/call callee=$leaf args=0", "eval/plain",
            "load/sym sym=$i", "const/value v1=1 dtype=5 size=4", "add/plain",
            "store/sym sym=$i",
            "load/sym sym=$i", "const/value v1=100 dtype=5 size=4", "op22/plain",
            "jt/jump v1=1",
            "load/sym sym=$s1", "load/sym sym=$s2", "add/plain", "load/sym sym=$s3", "add/plain",
            "load/sym sym=$s4", "add/plain", "store/sym sym=$r", "ret/plain", "exit/plain"]
    return "\n".join(out) + "\n"


sys.stdout.write(unit())
