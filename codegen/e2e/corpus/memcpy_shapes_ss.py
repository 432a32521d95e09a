#!/usr/bin/python3
"""The __memcpy shapes corpus at W-code level 2 with a separate stack segment."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "memcpy_shapes.py"), "2", "1", "128"] +
                         sys.argv[1:]))
