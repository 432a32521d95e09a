#!/usr/bin/python3
"""The __memcpy shapes corpus for target O at W-code level 1: every copy calls
through the routine pointer _pfmemcpy."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "memcpy_shapes.py"), "1"] +
                         sys.argv[1:]))
