#!/usr/bin/python3
"""The system built-in corpus at back-end level -I 2."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import system_units  # noqa: E402

system_units.unit(3)
