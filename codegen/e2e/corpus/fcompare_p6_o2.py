#!/usr/bin/python3
"""The floating relation corpus at W-code level 3, instruction-set value 4."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "fcompare.py"), "3", "4"]))
