#!/usr/bin/python3
"""The bit-table corpus on a processor whose tables are low-byte masks."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "float_tables.py"), "5"]))
