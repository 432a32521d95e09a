#!/usr/bin/python3
"""The division corpus at back-end level -I 2."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import division_units  # noqa: E402

division_units.main(3)
