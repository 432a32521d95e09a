#!/usr/bin/python3
"""Built-ins over strings of 16-bit units expanded in line: length,
comparison, search, copy and concatenation, each in a procedure of its own
over the pointers, counts and units the driver sets. Run as wide_oN.py at
W-code level N + 1 (from level 2 on: below it the names that are not always
in line would call the C library, whose wide characters are 32 bits)."""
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


def unit(level, processor=None):
    """`processor`: the W-code processor byte (3 picks the string-instruction
    forms)."""
    strings_units.emit(PROCS, ("__wcslen", "__wcscmp", "__wcsncmp"), level, processor)
