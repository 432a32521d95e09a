#!/usr/bin/python3
"""String built-ins expanded in line: length, comparison, search, copy and
concatenation over bytes, each in a procedure of its own over the pointers,
counts and characters the driver sets. Run as strings_oN.py at W-code level
N + 1; below level 2 only the names always in line for the language are
built-ins, the others calls of the C library."""

# procedure, built-in, arguments (first argument first), result
PROCS = [
    ("do_strlen", "__strlen", ["p_a"], "r_int"),
    ("do_strcmp", "__strcmp", ["p_a", "p_b"], "r_int"),
    ("do_strncmp", "__strncmp", ["p_a", "p_b", "n"], "r_int"),
    ("do_strchr", "__strchr", ["p_a", "c"], "r_ptr"),
    ("do_strchr_q", "__strchr", ["p_a", "#113"], "r_ptr"),
    ("do_strchr_0", "__strchr", ["p_a", "#0"], "r_ptr"),
    ("do_strrchr", "__strrchr", ["p_a", "c"], "r_ptr"),
    ("do_strcpy", "__strcpy", ["p_dst", "p_a"], "r_ptr"),
    ("do_strcat", "__strcat", ["p_dst", "p_a"], "r_ptr"),
    ("do_strncpy", "__strncpy", ["p_dst", "p_a", "n"], "r_ptr"),
    ("do_strncpy9", "__strncpy", ["p_dst", "p_a", "#9"], "r_ptr"),
    ("do_strncat", "__strncat", ["p_dst", "p_a", "n"], "r_ptr"),
    ("do_strncat5", "__strncat", ["p_dst", "p_a", "#5"], "r_ptr"),
    ("do_memcmp", "__memcmp", ["p_a", "p_b", "n"], "r_int"),
    ("do_memcmp5", "__memcmp", ["p_a", "p_b", "#5"], "r_int"),
    ("do_memcmp16", "__memcmp", ["p_a", "p_b", "#16"], "r_int"),
    ("do_memchr", "__memchr", ["p_a", "c", "n"], "r_ptr"),
]


def unit(level, processor=None):
    """`processor`: the W-code processor byte (3 picks the string-instruction
    scans)."""
    emit(PROCS, ("__strlen", "__strcmp", "__strncmp", "__memcmp"), level, processor)


def emit(procs, int_names, level, processor):
    """Prints the unit: each procedure stores the built-in's result (an int
    for `int_names`, a pointer otherwise) from the driver's variables."""
    options = "options lang=6 level=%d" % level
    if processor is not None:
        options += " proc=%d" % processor
    out = [options, "type type=&p4 size=4 dtype=4",
           "type type=&t4 size=4 dtype=5"]
    names = sorted({b for _, b, _, _ in procs})
    for proc, _, _, _ in procs:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (proc, proc))
    for b in names:
        out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (b[2:], b))
    for name in ("p_dst", "p_a", "p_b", "r_ptr"):
        out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
    for name in ("n", "c", "r_int"):
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
    for proc, _, _, _ in procs:
        out.append("entry sym=$%s linkage=31" % proc)
    for b in names:
        kind = "&t4" if b in int_names else "&p4"
        out.append("entry sym=$%s linkage=31 type=%s" % (b[2:], kind))
    out.append("file w")
    for proc, b, args, result in procs:
        out.append("entry/sym sym=$%s" % proc)
        for a in reversed(args):  # pushed last first
            if a.startswith("#"):
                out.append("const/value v1=%s dtype=5 size=4" % a[1:])
            else:
                out.append("load/sym sym=$%s" % a)
        out.append("call/call callee=$%s args=%d" % (b[2:], len(args)))
        out.append("store/sym sym=$%s" % result)
        out += ["ret/plain", "exit/plain"]
    print("\n".join(out))
