#!/usr/bin/python3
"""The 64-bit arithmetic built-ins at back-end level -I 1."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import builtin_arith8  # noqa: E402

builtin_arith8.main(2)
