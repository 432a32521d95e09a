#!/usr/bin/python3
"""The __memmove shapes corpus for target O at W-code level 3 with a separate
stack segment: string instructions for every count above 8."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "memmove_shapes.py"), "3", "128"] +
                         sys.argv[1:]))
