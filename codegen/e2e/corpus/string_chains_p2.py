#!/usr/bin/python3
"""The chained copy and concatenation corpus at W-code level 2 on the processor with the string-instruction forms."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "string_chains.py"), "2", "3"]))
