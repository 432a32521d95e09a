#!/usr/bin/python3
"""The products corpus for processor value 1 (model 1: imul costs 4), where
few constants beat imul: those a shift and one lea reach among them."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(subprocess.call([sys.executable, os.path.join(here, "const_products.py"), "1"]))
