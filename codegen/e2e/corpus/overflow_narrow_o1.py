#!/usr/bin/python3
"""The checked narrow operations at back-end level -I 1."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "overflow_narrow.py"), "2"] +
                         sys.argv[1:]))
