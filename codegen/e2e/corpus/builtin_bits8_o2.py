#!/usr/bin/python3
"""The 64-bit bit built-ins at back-end level -I 2."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import builtin_bits8  # noqa: E402

builtin_bits8.main(3)
