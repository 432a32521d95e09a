#!/usr/bin/python3
"""The register-pressure corpus at back-end level -I 2, where ebp is given out
as a seventh register and the frame is addressed through esp."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = subprocess.run([sys.executable, os.path.join(here, "pressure.py")] + sys.argv[1:],
                     check=True, capture_output=True, text=True).stdout
sys.stdout.write(out.replace("options lang=5 level=1", "options lang=5 level=3", 1))
