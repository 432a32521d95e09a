#!/usr/bin/python3
"""String built-ins expanded in line: length, comparison, search, copy and
concatenation over bytes, each in a procedure of its own over the pointers,
counts and characters the driver sets. Run as strings_oN.py at W-code level
N + 1; below level 2 only the names always in line for the language are
built-ins, the others calls of the C library. The same built-ins also read
read-only constant strings, whose lengths are known (procedures kI_NAME for
constant I). With --twin: the declarations and the table of constants for
the driver."""
import sys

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

# Read-only constant strings: copies of 1 to 17 bytes, a 'q' to search for.
CONSTANTS = ["", "q", "abcdefq", "abcqefghij", "0123456789abcdeq"]

# kind, built-in, arguments ("K" the constant), result
CONSTANT_KINDS = [
    ("strlen", "__strlen", ["K"], "r_int"),
    ("strcmp", "__strcmp", ["p_a", "K"], "r_int"),
    ("strncmp", "__strncmp", ["K", "p_a", "n"], "r_int"),
    ("strncmp5", "__strncmp", ["K", "p_a", "#5"], "r_int"),
    ("strncmp_max", "__strncmp", ["K", "p_a", "#-1"], "r_int"),
    ("strchr", "__strchr", ["K", "c"], "r_ptr"),
    ("strrchr", "__strrchr", ["K", "c"], "r_ptr"),
    ("strcpy", "__strcpy", ["p_dst", "K"], "r_ptr"),
    ("strcat", "__strcat", ["p_dst", "K"], "r_ptr"),
    ("strncpy", "__strncpy", ["p_dst", "K", "n"], "r_ptr"),
    ("strncpy3", "__strncpy", ["p_dst", "K", "#3"], "r_ptr"),
    ("strncpy9", "__strncpy", ["p_dst", "K", "#9"], "r_ptr"),
    ("strncpy60", "__strncpy", ["p_dst", "K", "#60"], "r_ptr"),
    ("strncat", "__strncat", ["p_dst", "K", "n"], "r_ptr"),
    ("strncat3", "__strncat", ["p_dst", "K", "#3"], "r_ptr"),
    ("strncat_max", "__strncat", ["p_dst", "K", "#-1"], "r_ptr"),
]


def constant_procs(count, kinds):
    """The procedures over `count` constants: constant I is W-code constant
    I + 1."""
    return [("k%d_%s" % (i, kind), b, ["=%d" % (i + 1) if a == "K" else a for a in args], r)
            for i in range(count) for kind, b, args, r in kinds]


def constant_twin(count, kinds):
    """The driver's declarations of the constant procedures, an enumeration
    K_KIND of the kinds and the table kprocs[constant][kind]."""
    out = ["void %s(void);" % p for p, _, _, _ in constant_procs(count, kinds)]
    out.append("enum { %s, KIND_COUNT };" % ", ".join("K_" + kind.upper() for kind, _, _, _ in kinds))
    out.append("enum { KCOUNT = %d };" % count)
    rows = ["{%s}" % ", ".join("k%d_%s" % (i, kind) for kind, _, _, _ in kinds)
            for i in range(count)]
    out.append("static void (*const kprocs[KCOUNT][KIND_COUNT])(void) = {%s};" % ", ".join(rows))
    return out


def twin():
    """The driver's twin: the constant procedures and the constants."""
    out = constant_twin(len(CONSTANTS), CONSTANT_KINDS)
    out.append("static const char *const kstrings[KCOUNT] = {%s};" %
               ", ".join('"%s"' % k for k in CONSTANTS))
    return "\n".join(out)


def unit(level, processor=None):
    """`processor`: the W-code processor byte (3 picks the string-instruction
    scans)."""
    if "--twin" in sys.argv:
        print(twin())
        return
    emit(PROCS + constant_procs(len(CONSTANTS), CONSTANT_KINDS),
         ("__strlen", "__strcmp", "__strncmp", "__memcmp"), level, processor,
         [k.encode() + b"\0" for k in CONSTANTS])


def emit(procs, int_names, level, processor, constants=()):
    """Prints the unit: each procedure stores the built-in's result (an int
    for `int_names`, a pointer otherwise) from the driver's variables; an
    argument "=N" is the address of read-only constant N: the bytes
    `constants[N - 1]`, terminator included."""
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
    for i, data in enumerate(constants):
        out.append('constant sym=%d length=%d count=1 dtype=13 flag=1 tail=x"%s"' %
                   (i + 1, len(data), data.hex()))
    out.append("file w")
    for proc, b, args, result in procs:
        out.append("entry/sym sym=$%s" % proc)
        for a in reversed(args):  # pushed last first
            if a.startswith("#"):
                out.append("const/value v1=%s dtype=5 size=4" % a[1:])
            elif a.startswith("="):
                out.append("caddr/sym sym=%s" % a[1:])
            else:
                out.append("load/sym sym=$%s" % a)
        out.append("call/call callee=$%s args=%d" % (b[2:], len(args)))
        out.append("store/sym sym=$%s" % result)
        out += ["ret/plain", "exit/plain"]
    print("\n".join(out))
