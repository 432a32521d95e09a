#!/usr/bin/python3
"""The __memmove shapes corpus for target O at W-code level 1: every move calls
through the routine pointer _pfmemmove."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "memmove_shapes.py"), "1"] +
                         sys.argv[1:]))
