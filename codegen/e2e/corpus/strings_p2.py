#!/usr/bin/python3
"""The string built-in corpus at -I 1 on the processor whose terminator scans
are repne scasb."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import strings_units  # noqa: E402

strings_units.unit(2, 3)
