#!/usr/bin/python3
"""The further x87 built-ins at W-code level 1."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "builtin_x87_more.py"), "1"]))
