#!/usr/bin/python3
"""Decimal programs on items of the frame at back-end level -I 2, in
procedures that keep more values live than six registers hold, so that ebp
becomes a register and the frame is addressed through esp: the interpreter
still gets the frame base its frame items are relative to.
- fa: the integer tree in one block; after a label, t = a + b and u = t - a
  in the frame, c = t + u, y = u as an integer.
- fb: t = a - b in the frame; a tree whose leaves include (int)(t + b).
- fc: a call whose argument (int)(t * b) is computed among the others.
With --twin: the procedures in C, a and b given as va and vb."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frameless import cycle, tree  # noqa: E402

PROCS = ("fa", "fb", "fc")
COUNT = 8


def unit():
    out = ["options lang=5 level=3", "type type=&t4 size=4 dtype=5"]
    for name, digits in (("a", 7), ("b", 7), ("c", 9)):
        out.append('declare sym=$%s class=6 dtype=9 size=%d align=1 name="%s"' %
                   (name, digits, name))
    out.append('declare sym=$y class=6 dtype=5 size=4 align=4 name="y"')
    out.append('declare sym=$cmix3 class=11 dtype=14 name="cmix3"')
    for name in PROCS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
        for i in range(COUNT):
            out.append('declare sym=$%s_p%d class=2 dtype=5 size=4 owner=$%s name="p%d"' %
                       (name, i, name, i))
        out.append('declare sym=$%s_t class=1 dtype=9 size=9 owner=$%s name="t"' % (name, name))
        out.append('declare sym=$%s_u class=1 dtype=9 size=9 owner=$%s name="u"' % (name, name))
        out.append('declare sym=$%s_loc class=1 dtype=5 size=4 align=4 owner=$%s name="loc"' %
                   (name, name))
    for name in PROCS + ("cmix3",):
        out.append("entry sym=$%s linkage=31 type=&t4" % name)
    out.append("file w")
    twin = []
    c = [0]
    args = ", ".join("int p%d" % i for i in range(COUNT))

    def params(name):
        return [(0, "%s_p%d" % (name, i)) for i in range(COUNT)]

    def begin(name):
        out.append("entry/sym sym=$%s" % name)
        for _, p in params(name):
            out.append("parm/sym sym=$%s" % p)

    def end():
        out.extend(["callval/value dtype=5 size=4", "ret/plain", "exit/plain"])

    # fa: loc = tree; label; t = a + b; u = t - a; c = t + u; y = (int)u;
    # return loc ^ p7.
    begin("fa")
    t1, e1 = tree(7, cycle(params("fa")), c)
    out += t1 + ["store/sym sym=$fa_loc", "label/labelref label=1"]
    out += ["load/sym sym=$a", "load/sym sym=$b", "add/plain", "store/sym sym=$fa_t",
            "load/sym sym=$fa_t", "load/sym sym=$a", "sub/plain", "store/sym sym=$fa_u",
            "load/sym sym=$fa_t", "load/sym sym=$fa_u", "add/plain", "store/sym sym=$c",
            "load/sym sym=$fa_u", "cvt/convert word=4 byte=5", "store/sym sym=$y",
            "load/sym sym=$fa_loc", "load/sym sym=$fa_p7", "xor/plain"]
    end()
    twin.append("static int c_fa(%s) { return (int)((uint32_t)%s ^ (uint32_t)p7); }" % (args, e1))
    # fb: t = a - b; return tree1 + (int)(t + b) ^ tree2.
    begin("fb")
    out += ["load/sym sym=$a", "load/sym sym=$b", "sub/plain", "store/sym sym=$fb_t"]
    t1, e1 = tree(7, cycle(params("fb")), c)
    out += t1 + ["load/sym sym=$fb_t", "load/sym sym=$b", "add/plain",
                 "cvt/convert word=4 byte=5", "add/plain"]
    t2, e2 = tree(6, cycle(params("fb")[4:] + params("fb")[:4]), c)
    out += t2 + ["xor/plain"]
    end()
    twin.append("static int c_fb(%s) { return (int)((uint32_t)(%s + (uint32_t)(int32_t)va) ^ "
                "(uint32_t)%s); }" % (args, e1, e2))
    # fc: t = a; return cmix3(p1, (int)(t * b), tree) ^ tree2.
    begin("fc")
    out += ["load/sym sym=$a", "store/sym sym=$fc_t"]
    t1, e1 = tree(6, cycle(params("fc")), c)
    out += t1 + ["load/sym sym=$fc_t", "load/sym sym=$b", "mul/plain",
                 "cvt/convert word=4 byte=5", "load/sym sym=$fc_p1",
                 "call/call callee=$cmix3 args=3"]
    t2, e2 = tree(6, cycle(params("fc")[2:] + params("fc")[:2]), c)
    out += t2 + ["xor/plain"]
    end()
    twin.append("static int c_fc(%s) { return (int)((uint32_t)cmix3(p1, (int)(int32_t)(va * vb), "
                "(int)%s) ^ (uint32_t)%s); }" % (args, e1, e2))
    return "\n".join(out), "\n".join(twin)


if __name__ == "__main__":
    print(unit()[1 if "--twin" in sys.argv else 0])
