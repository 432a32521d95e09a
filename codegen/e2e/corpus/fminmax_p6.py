#!/usr/bin/python3
"""The floating minimum and maximum at W-code level 3 with fucomi."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "fminmax.py"), "3", "4"]))
