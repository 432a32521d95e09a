#!/usr/bin/python3
"""Copies and concatenations whose values are not used, alone and chained:
strcat(strcpy(d, a), b) as a statement appends at the end the inner copy
leaves; the same with the value needed, over constant sources, and over
16-bit units from W-code level 3 on (below it the library's wide routines
have other units).  string_chains.py LEVEL [PROCESSOR]"""
import sys

level = int(sys.argv[1]) if len(sys.argv) > 1 else 1
processor = int(sys.argv[2]) if len(sys.argv) > 2 else None


def call(name, *args):
    """name(args...): the arguments are pushed last first."""
    out = []
    for a in reversed(args):
        out += a
    return out + ["call/call callee=$%s args=%d" % (name[2:], len(args))]


def load(v):
    return ["load/sym sym=$%s" % v]


def const(k):
    return ["caddr/sym sym=%d" % k]


def unused(tree):
    return tree + ["eval/plain"]


def stored(tree):
    return tree + ["store/sym sym=$r_ptr"]


CONSTANTS = [b"abc\0", b"0123456789\0", b"abcdefg\0"]
D, A, B = load("p_dst"), load("p_a"), load("p_b")
PROCS = [
    ("e_strcpy", unused(call("__strcpy", D, A))),
    ("e_strcat", unused(call("__strcat", D, A))),
    ("c_cpy_cat", unused(call("__strcat", call("__strcpy", D, A), B))),
    ("c_cat_cat", unused(call("__strcat", call("__strcat", D, A), B))),
    ("c_cpy_cat_cat", unused(call("__strcat", call("__strcat", call("__strcpy", D, A), B), A))),
    ("v_cpy_cat", stored(call("__strcat", call("__strcpy", D, A), B))),
    ("k_cpy_cat", unused(call("__strcat", call("__strcpy", D, const(1)), const(2)))),
    ("k_cpy", unused(call("__strcpy", D, const(3)))),
    ("k_cat_var", unused(call("__strcat", call("__strcpy", D, const(1)), A))),
    ("k_var_cat", unused(call("__strcat", call("__strcpy", D, A), const(2)))),
    # strcpy(d, a); strcat(d, b); strcat(d, a) as statements of their own.
    ("s_seq", unused(call("__strcpy", D, A)) + unused(call("__strcat", D, B)) +
     unused(call("__strcat", D, A))),
]
WIDE = [
    ("w_cpy", unused(call("__wcscpy", D, A))),
    ("w_cat", unused(call("__wcscat", D, A))),
    ("w_cpy_v", stored(call("__wcscpy", D, A))),
    ("w_cpy_cat", unused(call("__wcscat", call("__wcscpy", D, A), B))),
    ("w_cpy_cat_v", stored(call("__wcscat", call("__wcscpy", D, A), B))),
]
if level >= 2:
    PROCS += WIDE
elif "--procs" not in sys.argv:
    PROCS += [(name, ["ret/plain"][:0]) for name, _ in WIDE]

if "--procs" in sys.argv:
    print(" ".join(name for name, _ in PROCS))
    sys.exit(0)

options = "options lang=6 level=%d" % level
if processor is not None:
    options += " proc=%d" % processor
out = [options, "type type=&p4 size=4 dtype=4"]
names = ["__strcpy", "__strcat", "__wcscpy", "__wcscat"]
for proc, _ in PROCS:
    out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (proc, proc))
for b in names:
    out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (b[2:], b))
for name in ("p_dst", "p_a", "p_b", "r_ptr"):
    out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
for proc, _ in PROCS:
    out.append("entry sym=$%s linkage=31" % proc)
for b in names:
    out.append("entry sym=$%s linkage=31 type=&p4" % b[2:])
for i, data in enumerate(CONSTANTS):
    out.append('constant sym=%d length=%d count=1 dtype=13 flag=1 tail=x"%s"' %
               (i + 1, len(data), data.hex()))
out.append("file w")
for proc, body in PROCS:
    out.append("entry/sym sym=$%s" % proc)
    out += body
    out += ["ret/plain", "exit/plain"]
print("\n".join(out))
