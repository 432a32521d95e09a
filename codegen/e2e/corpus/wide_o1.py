#!/usr/bin/python3
"""The wide-string built-in corpus (o1)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wide_units  # noqa: E402

wide_units.unit(2)
