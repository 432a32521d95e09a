#!/usr/bin/env python3
"""include_edges.py on its sample: an edge the list lacks, a listed edge no include makes and a
mutual pair past the limit each fail, and nothing else is reported; update refuses the new edge
and leaves the list as it was, and once the edge is listed takes off the one that went."""
import os
import shutil
import subprocess
import sys
import tempfile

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
tool = os.path.join(here, "include_edges.py")
with tempfile.TemporaryDirectory() as work:
    listed = os.path.join(work, "list.txt")
    shutil.copy(os.path.join(here, "sample", "list.txt"), listed)
    before = open(listed).read()
    refused = subprocess.run([sys.executable, tool, "update", listed, os.path.join(here, "sample")],
                             capture_output=True, text=True)
    if refused.returncode != 1 or "lib: b -> a: new" not in refused.stdout or open(listed).read() != before:
        print("update took a new edge:\n" + refused.stdout + refused.stderr)
        sys.exit(1)
    # Listed by hand, with the limit it needs.
    with open(listed, "w") as f:
        f.write(before.replace("at most 0", "at most 1") + "lib: b -> a\n")
    done = subprocess.run([sys.executable, tool, "update", listed, os.path.join(here, "sample")],
                          capture_output=True, text=True)
    lines = [l for l in open(listed).read().splitlines() if l.startswith("lib:")]
    if done.returncode != 0 or lines != ["lib: mutual pairs at most 1", "lib: a -> b", "lib: b -> a"]:
        print(f"update gave status {done.returncode} and:\n" + "\n".join(lines))
        sys.exit(1)
print("the sample's three faults reported, status 1; update refused the new edge, then kept it")
