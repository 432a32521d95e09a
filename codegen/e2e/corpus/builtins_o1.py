#!/usr/bin/python3
"""The built-in corpus at back-end level -I 1."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import builtins_units  # noqa: E402

builtins_units.unit(2)
