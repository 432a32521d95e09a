#!/usr/bin/python3
"""The chained copy and concatenation corpus at W-code level 1."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "string_chains.py"), "1"]))
