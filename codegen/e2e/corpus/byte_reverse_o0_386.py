#!/usr/bin/python3
"""The byte reversal corpus at W-code level 1 on the 386 instruction set."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "byte_reverse.py"), "1", "1"]))
