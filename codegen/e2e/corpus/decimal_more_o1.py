#!/usr/bin/python3
"""The corpus of scales, 64-bit conversions and raised exceptions at back-end level -I 1."""
import os
import re

here = os.path.dirname(os.path.abspath(__file__))
text = open(os.path.join(here, "decimal_more.wca")).read()
print(re.sub(r"^(options .*)level=1", r"\g<1>level=2", text, count=1, flags=re.M), end="")
