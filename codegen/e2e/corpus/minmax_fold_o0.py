#!/usr/bin/python3
"""The folding corpus of minimum, maximum and one-piece concatenation at W-code level 1."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "minmax_fold.py"), "1"]))
