#!/usr/bin/python3
"""The shared widenings corpus at back-end level -I 2."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "widened_shared.py"), "3"] +
                         sys.argv[1:]))
