#!/usr/bin/python3
"""The calls-through-pointers corpus at W-code level 3."""
import os

here = os.path.dirname(os.path.abspath(__file__))
text = open(os.path.join(here, "calls_through_pointers.wca")).read()
print(text.replace("options lang=5 level=1", "options lang=5 level=3"), end="")
