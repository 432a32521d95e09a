#!/usr/bin/python3
"""Times the build engine against two references, in one run.

For 1,000 and 10,000 C files: one engine run (orlop_bench: graph, fill with
one options-library answer a file, records, makefile script), the same files
classified by type in one pass with fnmatch, and GNU make -n on the makefile
the run wrote. Prints the times and both ratios.

usage: orlop_bench.py BUILD_DIR
"""
import fnmatch
import os
import subprocess
import sys
import tempfile
import time


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    program = os.path.join(build, "bench", "orlop_bench")
    script = os.path.join(build, "bin", "IPHMMGEN.CMD")
    print(f"{'files':>6} {'engine s':>9} {'fnmatch s':>10} {'make -n s':>10}"
          f" {'engine/fnmatch':>15} {'engine/make':>12}")
    for count in (1000, 10000):
        with tempfile.TemporaryDirectory() as folder:
            names = [f"src{i}.c" for i in range(count)]
            for name in names:
                open(os.path.join(folder, name), "w").close()
            run = subprocess.run([program, str(count), script], cwd=folder,
                                 env=dict(os.environ, PWD=folder),
                                 capture_output=True, text=True, check=True)
            engine = float(run.stdout.split()[1])

            start = time.perf_counter()
            types = {"c": [], "o": []}
            for name in names:
                for kind in types:
                    if fnmatch.fnmatch(name, "*." + kind):
                        types[kind].append(name)
                        break
            classify = time.perf_counter() - start

            start = time.perf_counter()
            subprocess.run(["make", "-n", "-f", "makefile"], cwd=folder,
                           capture_output=True, check=True)
            make = time.perf_counter() - start
            print(f"{count:>6} {engine:>9.3f} {classify:>10.4f} {make:>10.3f}"
                  f" {engine / classify:>15.1f} {engine / make:>12.2f}")


if __name__ == "__main__":
    main()
