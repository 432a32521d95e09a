#!/usr/bin/python3
"""The floating relation corpus at W-code level 2, instruction-set value 1."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "fcompare.py"), "2", "1"]))
