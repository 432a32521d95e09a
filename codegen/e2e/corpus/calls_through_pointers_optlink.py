#!/usr/bin/python3
"""The calls-through-pointers corpus on target O at W-code level 3, the
routines of linkage 1 (_Optlink: arguments in eax and edx)."""
import os

here = os.path.dirname(os.path.abspath(__file__))
text = open(os.path.join(here, "calls_through_pointers.wca")).read()
text = text.replace("options lang=5 level=1", "options lang=5 level=3")
print(text.replace("entry sym=$combine linkage=31", "entry sym=$combine linkage=1"), end="")
