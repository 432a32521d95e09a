#!/usr/bin/python3
"""The byte reversal corpus at W-code level 2 on an instruction set with bswap."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "byte_reverse.py"), "2", "3"]))
