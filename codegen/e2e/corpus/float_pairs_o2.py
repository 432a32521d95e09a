#!/usr/bin/python3
"""The floating-pairs corpus at W-code level 3."""
import os

here = os.path.dirname(os.path.abspath(__file__))
text = open(os.path.join(here, "float_pairs.wca")).read()
print(text.replace("options lang=5 level=1", "options lang=5 level=3"), end="")
