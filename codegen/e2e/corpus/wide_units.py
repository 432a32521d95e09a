#!/usr/bin/python3
"""Built-ins over strings of 16-bit units expanded in line: length,
comparison, search, copy and concatenation, each in a procedure of its own
over the pointers, counts and units the driver sets. Run as wide_oN.py at
W-code level N + 1 (from level 2 on: below it the names that are not always
in line would call the C library, whose wide characters are 32 bits). The
same built-ins also read read-only constant strings of units, whose lengths
are known (procedures kI_NAME for constant I). With --twin: the declarations
and the constants for the driver."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import strings_units  # noqa: E402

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

# Read-only constants in units: copies of 1 to 17 units, a 0x415 to search
# for and a unit above 0x7FFF.
CONSTANTS = [[], [0x415], [0x61, 0x162, 0x415, 0xE901, 0x65, 0x66, 0x67],
             [0x30 + k for k in range(10)] + [0x415] * 2 + [0x7A] * 4]

# kind, built-in, arguments ("K" the constant), result
CONSTANT_KINDS = [
    ("wcslen", "__wcslen", ["K"], "r_int"),
    ("wcscmp", "__wcscmp", ["p_a", "K"], "r_int"),
    ("wcsncmp", "__wcsncmp", ["K", "p_a", "n"], "r_int"),
    ("wcsncmp_max", "__wcsncmp", ["K", "p_a", "#-1"], "r_int"),
    ("wcschr", "__wcschr", ["K", "c"], "r_ptr"),
    ("wcsrchr", "__wcsrchr", ["K", "c"], "r_ptr"),
    ("wcscpy", "__wcscpy", ["p_dst", "K"], "r_ptr"),
    ("wcscat", "__wcscat", ["p_dst", "K"], "r_ptr"),
    ("wcsncpy", "__wcsncpy", ["p_dst", "K", "n"], "r_ptr"),
    ("wcsncpy3", "__wcsncpy", ["p_dst", "K", "#3"], "r_ptr"),
    ("wcsncpy40", "__wcsncpy", ["p_dst", "K", "#40"], "r_ptr"),
    ("wcsncat", "__wcsncat", ["p_dst", "K", "n"], "r_ptr"),
    ("wcsncat3", "__wcsncat", ["p_dst", "K", "#3"], "r_ptr"),
    ("wcsncat_max", "__wcsncat", ["p_dst", "K", "#-1"], "r_ptr"),
]


def twin():
    """The driver's twin: the constant procedures and the constants."""
    out = strings_units.constant_twin(len(CONSTANTS), CONSTANT_KINDS)
    for i, k in enumerate(CONSTANTS):
        out.append("static const u16 kunits%d[] = {%s};" % (i, ", ".join(
            "0x%X" % u for u in k + [0])))
    out.append("static const u16 *const kstrings[KCOUNT] = {%s};" %
               ", ".join("kunits%d" % i for i in range(len(CONSTANTS))))
    return "\n".join(out)


def unit(level, processor=None):
    """`processor`: the W-code processor byte (3 picks the string-instruction
    forms)."""
    if "--twin" in sys.argv:
        print(twin())
        return
    strings_units.emit(PROCS + strings_units.constant_procs(len(CONSTANTS), CONSTANT_KINDS),
                       ("__wcslen", "__wcscmp", "__wcsncmp"), level, processor,
                       [b"".join(u.to_bytes(2, "little") for u in k + [0]) for k in CONSTANTS])
