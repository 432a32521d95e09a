#!/usr/bin/python3
"""The select corpus at level 2: sorted, merged ranges tested on a temporary."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case_chain  # noqa: E402

print(case_chain.unit(2))
