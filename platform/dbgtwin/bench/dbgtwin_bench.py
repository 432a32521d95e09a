#!/usr/bin/python3
"""dbgtwin_bench.py DBGTWIN [--units N] [--folder DIR]: generates a gcc -m32 -g
program of many units (each with the same few hundred structure types and
functions with locals and blocks), so that its DWARF is at least 20 MB, and
times dbgtwin on it side by side with `readelf --debug-dump=info,line` of the
same file, alternating the two, five runs each. Prints the DWARF size, the
median times and their ratio (dbgtwin over readelf: at most 1 is the goal), and
dbgtwin's peak memory for the whole program and for the first half of its
units, with the ratio of memory to DWARF size for each (close ratios: memory
linear in the input)."""
import argparse
import concurrent.futures
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

TYPES = 300
MEMBERS = 24
FUNCTIONS = 40


def header():
    out = ["/* Types every unit carries. */", "#ifndef TYPES_H", "#define TYPES_H"]
    for t in range(TYPES):
        out.append("enum colour_%d { red_%d, green_%d = %d, blue_%d };" % (t, t, t, t + 5, t))
        out.append("struct record_%d {" % t)
        for m in range(MEMBERS):
            kind = m % 6
            if kind == 0:
                out.append("  int whole_%d;" % m)
            elif kind == 1:
                out.append("  char text_%d[%d];" % (m, 4 + m))
            elif kind == 2:
                out.append("  struct record_%d *link_%d;" % ((t + m) % TYPES, m))
            elif kind == 3:
                out.append("  unsigned bits_%d : %d;" % (m, 1 + m % 7))
            elif kind == 4:
                out.append("  enum colour_%d shade_%d;" % (t, m))
            else:
                out.append("  union { double real; long long wide; } either_%d;" % m)
        out.append("};")
        out.append("typedef struct record_%d record_%d_t;" % (t, t))
    out.append("#endif")
    return "\n".join(out) + "\n"


def unit(number):
    out = ['#include "types.h"', "int unit_total_%d;" % number,
           "static record_%d_t kept_%d;" % (number % TYPES, number)]
    for f in range(FUNCTIONS):
        t = (number + f) % TYPES
        out.append("int f_%d_%d(record_%d_t *p, int n) {" % (number, f, t))
        out.append("  int sum = 0;")
        out.append("  for (int i = 0; i < n; ++i) {")
        out.append("    int step = i * %d;" % (f + 1))
        out.append("    record_%d_t copy = *p;" % t)
        out.append("    {")
        out.append("      char letter = copy.text_1[i % 5];")
        out.append("      sum += step + letter + copy.whole_0;")
        out.append("    }")
        out.append("  }")
        out.append("  unit_total_%d += sum;" % number)
        out.append("  return sum + kept_%d.whole_0;" % number)
        out.append("}")
    if number == 0:
        out.append("int main(void) { record_0_t r = {0}; return f_0_0(&r, 3) != 0; }")
    return "\n".join(out) + "\n"


def compile_unit(folder, number):
    source = os.path.join(folder, "u%d.c" % number)
    with open(source, "w") as f:
        f.write(unit(number))
    subprocess.run(["gcc", "-m32", "-g", "-O0", "-fno-eliminate-unused-debug-types", "-c",
                    "-o", source[:-2] + ".o", source], check=True)
    return source[:-2] + ".o"


def build(folder, units, name):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "types.h"), "w") as f:
        f.write(header())
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        objects = list(pool.map(lambda n: compile_unit(folder, n), range(units)))
    program = os.path.join(folder, name)
    subprocess.run(["gcc", "-m32", "-g", "-o", program] + objects, check=True)
    return program


def dwarf_size(program):
    total = 0
    for line in subprocess.run(["readelf", "-SW", program], stdout=subprocess.PIPE, text=True,
                               check=True).stdout.splitlines():
        words = line.replace("[ ", "[").split()
        if len(words) > 5 and words[1].startswith(".debug_"):
            total += int(words[5], 16)
    return total


def peak_memory(command):
    """Peak resident memory (KB) of COMMAND, measured in a fresh child."""
    probe = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True, "
             "stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL); "
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", probe] + command, stdout=subprocess.PIPE,
                         text=True, check=True).stdout
    return int(out.strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dbgtwin")
    parser.add_argument("--units", type=int, default=130)
    parser.add_argument("--folder")
    options = parser.parse_args()
    folder = options.folder or tempfile.mkdtemp(prefix="dbgtwin-bench-")
    program = build(os.path.join(folder, "whole"), options.units, "whole")
    half = build(os.path.join(folder, "half"), options.units // 2, "half")
    size = dwarf_size(program)
    half_size = dwarf_size(half)
    print("DWARF: %.1f MB in %d units" % (size / 1e6, options.units))
    if size < 20e6:
        print("warning: less than 20 MB of DWARF; give more --units")
    twin = program + ".exe"
    ours, theirs = [], []
    for _ in range(5):
        start = time.perf_counter()
        subprocess.run([options.dbgtwin, program, twin], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        ours.append(time.perf_counter() - start)
        start = time.perf_counter()
        subprocess.run(["readelf", "--debug-dump=info,line", program], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        theirs.append(time.perf_counter() - start)
    mine, reference = statistics.median(ours), statistics.median(theirs)
    print("dbgtwin %.2f s, readelf --debug-dump=info,line %.2f s: ratio %.2f (goal: at most 1)"
          % (mine, reference, mine / reference))
    whole_memory = peak_memory([options.dbgtwin, program, twin])
    half_memory = peak_memory([options.dbgtwin, half, half + ".exe"])
    print("dbgtwin peak memory: %.1f MB for %.1f MB of DWARF (%.2f per byte), "
          "%.1f MB for %.1f MB (%.2f per byte)" % (
              whole_memory / 1e3, size / 1e6, whole_memory * 1e3 / size,
              half_memory / 1e3, half_size / 1e6, half_memory * 1e3 / half_size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
