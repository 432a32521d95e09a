#!/usr/bin/python3
"""Relations used as values and values used as conditions, signed and
unsigned: (a < b) + (c == d), !x, and if (x) as a jump on the value."""

UNIT = []


def emit(line):
    UNIT.append(line)


def proc(name, dtype, parms, body):
    emit("entry/sym sym=$%s" % name)
    for p in parms:
        emit("parm/sym sym=$%s_%s" % (name, p))
    body()
    emit("exit/plain")


PROCS = [("rel", 5, "abcd"), ("relu", 6, "abcd"), ("nx", 5, "x"), ("nxu", 6, "x"),
         ("ifx", 5, "x"), ("ifxu", 6, "x")]

emit("options lang=5 level=1")
emit("type type=&t4 size=4 dtype=5")
for name, dtype, parms in PROCS:
    emit('declare sym=$%s class=10 dtype=14 name="%s"' % (name, name))
    for p in parms:
        emit('declare sym=$%s_%s class=2 dtype=%d size=4 owner=$%s name="%s"' %
             (name, p, dtype, name, p))
for name, _, _ in PROCS:
    emit("entry sym=$%s linkage=31 type=&t4" % name)
emit("file w")


def value_return():
    emit("callval/value dtype=5 size=4")
    emit("ret/plain")


def rel(name):
    def body():
        # (a < b) + (c == d): A B op22 is A < B.
        for p in "ab":
            emit("load/sym sym=$%s_%s" % (name, p))
        emit("op22/plain")
        emit("cvt/convert word=4 byte=5")
        for p in "cd":
            emit("load/sym sym=$%s_%s" % (name, p))
        emit("op18/plain")
        emit("cvt/convert word=4 byte=5")
        emit("add/plain")
        value_return()
    return body


def nx(name):
    def body():
        emit("load/sym sym=$%s_x" % name)
        emit("not/plain")
        emit("cvt/convert word=4 byte=5")
        value_return()
    return body


def ifx(name):
    def body():
        emit("load/sym sym=$%s_x" % name)
        emit("jt/jump v1=1")
        emit("const/value v1=3 dtype=5 size=4")
        value_return()
        emit("label/labelref label=1")
        emit("const/value v1=7 dtype=5 size=4")
        value_return()
    return body


for name, dtype, parms in PROCS:
    maker = rel if name.startswith("rel") else nx if name.startswith("nx") else ifx
    proc(name, dtype, parms, maker(name))
print("\n".join(UNIT))
