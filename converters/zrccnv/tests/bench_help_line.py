#!/usr/bin/env python3
"""Times zrccnv -o on a help table written on one line against the same values one a line.

bench_help_line.py ZRCCNV [COUNT]   (COUNT values, default 1,000,000)

Prints both times and their ratio; a ratio near 1 means a long line costs no more than many
short ones."""
import os
import subprocess
import sys
import tempfile
import time


def convert(zrccnv, path):
    start = time.perf_counter()
    subprocess.run([zrccnv, "-oc", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    return time.perf_counter() - start


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    zrccnv = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 1000000
    count -= count % 3
    values = [str(i % 1000 + 1) for i in range(count)]
    with tempfile.TemporaryDirectory() as tmp:
        one = os.path.join(tmp, "one.rc")
        per = os.path.join(tmp, "per.rc")
        with open(one, "w") as f:
            f.write("3 HELPTABLE\nBEGIN\n  " + ", ".join(values) + "\nEND\n")
        with open(per, "w") as f:
            f.write("3 HELPTABLE\nBEGIN\n" + "".join("  %s,\n" % v for v in values) + "END\n")
        one_line = convert(zrccnv, one)
        one_a_line = convert(zrccnv, per)
    print("%d values on one line  %.2f s" % (count, one_line))
    print("%d values one a line   %.2f s" % (count, one_a_line))
    print("ratio                  %.2f" % (one_line / one_a_line))
    return 0


if __name__ == "__main__":
    sys.exit(main())
