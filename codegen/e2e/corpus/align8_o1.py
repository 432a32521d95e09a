#!/usr/bin/python3
"""The 8-byte alignment corpus at back-end level -I 1."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "align8.py"), "2"] + sys.argv[1:]))
