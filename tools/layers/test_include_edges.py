#!/usr/bin/env python3
"""include_edges.py on its sample: an edge the list lacks, a listed edge no include makes and a
mutual pair past the limit each fail, and nothing else is reported."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
run = subprocess.run([sys.executable, os.path.join(here, "include_edges.py"), "check",
                      os.path.join(here, "sample", "list.txt"), os.path.join(here, "sample")],
                     capture_output=True, text=True)
expected = [
    "lib: b -> a: an include the list does not allow",
    "lib: c -> a: listed, but no include makes it (take it off the list)",
    "lib: 1 mutual pairs, more than 0: a <-> b",
    "lib: 2 edges, 1 mutual pairs",
]
got = run.stdout.splitlines()
if run.returncode != 1 or got != expected:
    print(f"status {run.returncode}, printed:\n" + run.stdout + run.stderr)
    sys.exit(1)
print("the sample's three faults reported, status 1")
