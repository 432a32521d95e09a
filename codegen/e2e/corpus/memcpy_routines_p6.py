#!/usr/bin/python3
"""The __memcpy shapes corpus for target O at W-code level 1 on instruction-set
value 4 (fucomi): every copy calls _p6memcpy."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "memcpy_shapes.py"), "1", "fp=4"] +
                         sys.argv[1:]))
