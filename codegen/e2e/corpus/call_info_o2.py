#!/usr/bin/python3
"""The call information corpus at back-end level -I 2."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "call_info.py"), "3"]))
