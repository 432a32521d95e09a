#!/usr/bin/python3
"""The character built-ins at back-end level -I 0."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import builtin_chars  # noqa: E402

builtin_chars.main(1)
