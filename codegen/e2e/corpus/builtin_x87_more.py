#!/usr/bin/python3
"""The x87 built-ins 2^x - 1, y log2 x, y log2(x + 1), sine and cosine
together (one stored through a pointer), and the status and control words,
at the W-code level given on the command line:  builtin_x87_more.py LEVEL."""
import sys

level = int(sys.argv[1]) if len(sys.argv) > 1 else 1
out = ["options lang=5 level=%d" % level, "type type=&d8 size=8 dtype=11",
       "type type=&t4 size=4 dtype=6", 'declare sym=$more class=10 dtype=14 name="more"',
       'declare sym=$cw class=10 dtype=14 name="cw"']
CALLS = [("__f2xm1", "&d8"), ("__fyl2x", "&d8"), ("__fyl2xp1", "&d8"), ("__fsincos", "&d8"),
         ("__fcossin", "&d8"), ("__status87", "&t4"), ("__clear87", "&t4"),
         ("__control87", "&t4")]
for name, _ in CALLS:
    out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (name[2:], name))
for v in ["x", "y", "z", "r_f2xm1", "r_yl2x", "r_yl2xp1", "r_sin", "r_cos", "p_cos", "p_sin"]:
    out.append('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (v, v))
for v in ["s_before", "s_cleared", "s_after", "c_old", "c_mid", "c_new", "c_mask"]:
    out.append('declare sym=$%s class=6 dtype=6 size=4 align=4 name="%s"' % (v, v))
out.append('declare sym=$cptr class=6 dtype=13 size=4 align=4 name="cptr"')
out.append('declare sym=$sptr class=6 dtype=13 size=4 align=4 name="sptr"')
out.append("entry sym=$more linkage=31")
out.append("entry sym=$cw linkage=31")
for name, t in CALLS:
    out.append("entry sym=$%s linkage=31 type=%s" % (name[2:], t))
out += ["file w", "entry/sym sym=$more"]
out += ["load/sym sym=$z", "call/call callee=$f2xm1 args=1", "store/sym sym=$r_f2xm1"]
# __fyl2x(x, y) = y * log2 x: the arguments are pushed last first.
out += ["load/sym sym=$y", "load/sym sym=$x", "call/call callee=$fyl2x args=2",
        "store/sym sym=$r_yl2x"]
out += ["load/sym sym=$y", "load/sym sym=$z", "call/call callee=$fyl2xp1 args=2",
        "store/sym sym=$r_yl2xp1"]
# sin(x) returned, cos(x) stored through cptr; and the other way round.
out += ["load/sym sym=$cptr", "load/sym sym=$x", "call/call callee=$fsincos args=2",
        "store/sym sym=$r_sin"]
out += ["load/sym sym=$sptr", "load/sym sym=$x", "call/call callee=$fcossin args=2",
        "store/sym sym=$r_cos"]
# 1 / 0 sets the zero-divide flag: read it, clear it, read again.
out += ["load/sym sym=$y", "load/sym sym=$y", "load/sym sym=$r_f2xm1", "sub/plain",
        "load/sym sym=$y", "load/sym sym=$r_f2xm1", "sub/plain", "sub/plain", "div/plain",
        "store/sym sym=$z"]
out += ["call/call callee=$status87 args=0", "store/sym sym=$s_before"]
out += ["call/call callee=$clear87 args=0", "store/sym sym=$s_cleared"]
out += ["call/call callee=$status87 args=0", "store/sym sym=$s_after"]
out += ["ret/plain", "exit/plain"]
# cw(): the precision field set to 53 bits with constants, then c_new under
# c_mask from variables, then back to the old word.
out += ["entry/sym sym=$cw"]
out += ["const/value v1=0x300 dtype=6 size=4", "const/value v1=0x200 dtype=6 size=4",
        "call/call callee=$control87 args=2", "store/sym sym=$c_old"]
out += ["load/sym sym=$c_mask", "load/sym sym=$c_new", "call/call callee=$control87 args=2",
        "store/sym sym=$c_mid"]
out += ["const/value v1=0xffff dtype=6 size=4", "load/sym sym=$c_old",
        "call/call callee=$control87 args=2", "store/sym sym=$c_new"]
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
