#!/usr/bin/python3
"""The null and subscript checks of null_checks.wca at W-code level 3 with
null checks made by the check built-in: a null pointer faults on the probe
read instead of calling the error routine."""
import os
import re

here = os.path.dirname(os.path.abspath(__file__))
text = open(os.path.join(here, "null_checks.wca")).read()
print(re.sub(r"^options (.*)level=\d+", r"options \1level=3 bits=0x00800000", text, count=1,
             flags=re.M))
