#!/usr/bin/python3
"""The x87 mathematical built-ins at -I 1, each of a double held in a
variable, results stored as doubles."""
ONE = ["__fsqrt", "__fsin", "__fcos", "__fptan", "__fpatan", "__flog", "__flog10", "__fexp",
       "__fasin", "__facos"]
out = ["options lang=5 level=2", "type type=&d8 size=8 dtype=11",
       'declare sym=$math class=10 dtype=14 name="math"']
for name in ONE + ["__fpatan2"]:
    out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (name[2:], name))
for v in ["x", "y"] + ["r_" + n[3:] for n in ONE] + ["r_patan2"]:
    out.append('declare sym=$%s class=6 dtype=11 size=8 align=8 name="%s"' % (v, v))
out.append("entry sym=$math linkage=31")
for name in ONE + ["__fpatan2"]:
    out.append("entry sym=$%s linkage=31 type=&d8" % name[2:])
out += ["file w", "entry/sym sym=$math"]
for name in ONE:
    out += ["load/sym sym=$x", "call/call callee=$%s args=1" % name[2:],
            "store/sym sym=$r_%s" % name[3:]]
# atan2(y, x): arguments pushed last first.
out += ["load/sym sym=$x", "load/sym sym=$y", "call/call callee=$fpatan2 args=2",
        "store/sym sym=$r_patan2"]
out += ["ret/plain", "exit/plain"]
print("\n".join(out))
