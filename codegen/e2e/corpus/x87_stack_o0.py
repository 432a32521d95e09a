#!/usr/bin/python3
"""The x87 stack corpus at W-code level 1 (back end -I 0)."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "x87_stack.py"), "1"] + sys.argv[1:]))
