#!/usr/bin/python3
"""Built-ins over strings of 16-bit units expanded in line: length,
comparison, search, copy and concatenation, each in a procedure of its own
over the pointers, counts and units the driver sets. Run as wide_oN.py at
W-code level N + 1 (from level 2 on: below it the names that are not always
in line would call the C library, whose wide characters are 32 bits)."""

# procedure, built-in, arguments (first argument first), result
PROCS = [
    ("do_wcslen", "__wcslen", ["p_a"], "r_int"),
    ("do_wcscmp", "__wcscmp", ["p_a", "p_b"], "r_int"),
    ("do_wcsncmp", "__wcsncmp", ["p_a", "p_b", "n"], "r_int"),
    ("do_wcschr", "__wcschr", ["p_a", "c"], "r_ptr"),
    ("do_wcschr_q", "__wcschr", ["p_a", "#1045"], "r_ptr"),
    ("do_wcsrchr", "__wcsrchr", ["p_a", "c"], "r_ptr"),
    ("do_wcscpy", "__wcscpy", ["p_dst", "p_a"], "r_ptr"),
    ("do_wcscat", "__wcscat", ["p_dst", "p_a"], "r_ptr"),
    ("do_wcsncpy", "__wcsncpy", ["p_dst", "p_a", "n"], "r_ptr"),
    ("do_wcsncat", "__wcsncat", ["p_dst", "p_a", "n"], "r_ptr"),
]


def unit(level, processor=None):
    """`processor`: the W-code processor byte (3 picks the string-instruction
    forms)."""
    options = "options lang=6 level=%d" % level
    if processor is not None:
        options += " proc=%d" % processor
    out = [options, "type type=&p4 size=4 dtype=4", "type type=&t4 size=4 dtype=5"]
    names = sorted({b for _, b, _, _ in PROCS})
    for proc, _, _, _ in PROCS:
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (proc, proc))
    for b in names:
        out.append('declare sym=$%s class=11 dtype=14 attr=64 name="%s"' % (b[2:], b))
    for name in ("p_dst", "p_a", "p_b", "r_ptr"):
        out.append('declare sym=$%s class=6 dtype=4 size=4 align=4 name="%s"' % (name, name))
    for name in ("n", "c", "r_int"):
        out.append('declare sym=$%s class=6 dtype=5 size=4 align=4 name="%s"' % (name, name))
    for proc, _, _, _ in PROCS:
        out.append("entry sym=$%s linkage=31" % proc)
    for b in names:
        kind = "&t4" if b in ("__wcslen", "__wcscmp", "__wcsncmp") else "&p4"
        out.append("entry sym=$%s linkage=31 type=%s" % (b[2:], kind))
    out.append("file w")
    for proc, b, args, result in PROCS:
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
