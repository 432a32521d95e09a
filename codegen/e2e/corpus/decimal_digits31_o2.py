#!/usr/bin/python3
"""The corpus of 31-digit packed values at back-end level -I 2 (with --twin:
the same operands and results)."""
import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
text = subprocess.run([sys.executable, "-S", os.path.join(here, "decimal_digits31.py")] +
                      sys.argv[1:], capture_output=True, text=True, check=True).stdout
if "--twin" not in sys.argv[1:]:
    text = re.sub(r"^(options .*)level=1", r"\g<1>level=3", text, count=1, flags=re.M)
sys.stdout.write(text)
