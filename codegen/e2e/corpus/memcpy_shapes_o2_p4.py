#!/usr/bin/python3
"""The __memcpy shapes corpus at W-code level 3 on the Pentium (processor byte 5)."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "memcpy_shapes.py"), "3", "5"] +
                         sys.argv[1:]))
