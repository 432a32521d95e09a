#!/usr/bin/python3
"""The x87 calls corpus at W-code level 2 (back end -I 1)."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "x87_calls.py"), "2"]))
