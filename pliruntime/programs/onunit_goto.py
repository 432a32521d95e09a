"""The GO TO program's expectation: its C twin (onunit_goto.c), built with
gcc -m32 and run under qemu-i386, gives the output and the exit status; no
error output."""
import os
import subprocess
import sys

twin = os.path.join(os.path.dirname(os.path.abspath(__file__)), "onunit_goto.c")
subprocess.run(["gcc", "-m32", "-O2", "-no-pie", "-o", "twin", twin], check=True)
run = subprocess.run(["qemu-i386", "./twin"], stdout=subprocess.PIPE, check=False)
open(sys.argv[2], "wb").write(run.stdout)
open("want.err", "w").write("")
print(run.returncode)
