#!/usr/bin/python3
"""dbgtwin_bench.py DBGTWIN [--folder DIR] [--inputs c,c++] [--units N] [--cxx-units N]

Generates gcc -m32 -g programs of at least 20 MB of DWARF and times dbgtwin on
each side by side with `readelf --debug-dump=info,line` of the same file,
alternating the two, five runs each. The inputs:

  c    many C units, each with the same few hundred structure types and
       functions with locals and blocks;
  c++  fewer C++ units, each with its own classes held in the standard
       library's containers, strings, smart pointers and lambdas (most of
       the DWARF is the library's templates).

For each it prints the DWARF size, the median wall time and peak memory of
each side (each run's own, from wait4) and the ratios, dbgtwin over readelf,
as the median of the run-by-run ratios, against the goals: at most 0.2 (C)
and 0.25 (C++) of readelf's time and at most 2 times its peak memory; it exits
1 when a goal is not met. For the C input it also
prints dbgtwin's peak memory for the first half of the units, to show how
memory grows with the input. Sources and objects are kept in the folder and
rebuilt only when they change."""
import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys
import tempfile
import time

TYPES = 300
MEMBERS = 24
FUNCTIONS = 40
CLASSES = 6

# Time goals by input: the C program's twin has the less to do per byte.
TIME_GOALS = {"c": 0.20, "c++": 0.25}
MEMORY_GOAL = 2.0


def c_header():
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


def c_unit(number):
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


CXX_HEADERS = ["algorithm", "deque", "functional", "list", "map", "memory", "set", "string",
               "unordered_map", "vector"]


def cxx_unit(number):
    out = ["#include <%s>" % name for name in CXX_HEADERS]
    for c in range(CLASSES):
        item = "Item_%d_%d" % (number, c)
        out.append("struct %s {" % item)
        out.append("  std::string name;")
        out.append("  std::vector<int> values;")
        out.append("  std::map<std::string, int> index;")
        out.append("  int weight = %d;" % c)
        out.append("  int total() const { int s = weight; for (int v : values) s += v; return s; }")
        out.append("};")
        out.append("namespace space_%d {" % number)
        out.append("class Holder_%d {" % c)
        out.append("public:")
        out.append("  std::unordered_map<int, %s> by_key;" % item)
        out.append("  std::set<std::string> names;")
        out.append("  std::list<%s> queue;" % item)
        out.append("  std::deque<double> times;")
        out.append("  int add(int key, const %s &item) {" % item)
        out.append("    by_key[key] = item; names.insert(item.name); queue.push_back(item);")
        out.append("    times.push_back(key * 0.5); return (int)by_key.size();")
        out.append("  }")
        out.append("};")
        out.append("}")
        out.append("int work_%d_%d(int n) {" % (number, c))
        out.append("  std::map<std::string, std::vector<%s>> m;" % item)
        out.append("  %s it; it.name = \"x\"; it.values.push_back(n); m[\"a\"].push_back(it);" % item)
        out.append("  std::unique_ptr<%s> p(new %s(it));" % (item, item))
        out.append("  std::function<int(int)> f = [&](int k) { return k + (int)p->values.size(); };")
        out.append("  space_%d::Holder_%d h; h.add(n, it);" % (number, c))
        out.append("  std::vector<%s> v(m[\"a\"]);" % item)
        out.append("  std::sort(v.begin(), v.end(), [](const %s &a, const %s &b) {" % (item, item))
        out.append("    return a.total() < b.total(); });")
        out.append("  return f(n) + (int)m.size() + h.add(n + 1, v.front());")
        out.append("}")
    if number == 0:
        out.append("int main() { return work_0_0(3) == 0; }")
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w") as f:
        f.write(text)


def newer(target, sources):
    try:
        made = os.path.getmtime(target)
    except OSError:
        return False
    return all(os.path.getmtime(source) <= made for source in sources)


def build(folder, name, kind, units):
    """The program NAME of UNITS units of KIND in FOLDER, rebuilt where its sources changed."""
    os.makedirs(folder, exist_ok=True)
    if kind == "c":
        compiler, suffix, make = "gcc", ".c", c_unit
        header = os.path.join(folder, "types.h")
        write_if_changed(header, c_header())
        flags, depends = ["-fno-eliminate-unused-debug-types"], [header]
    else:
        compiler, suffix, make = "g++", ".cpp", cxx_unit
        flags, depends = [], []

    def compile_unit(number):
        source = os.path.join(folder, "u%d%s" % (number, suffix))
        write_if_changed(source, make(number))
        target = os.path.join(folder, "u%d.o" % number)
        if not newer(target, [source] + depends):
            subprocess.run(["nice", compiler, "-m32", "-g", "-O0"] + flags +
                           ["-c", "-o", target, source], check=True)
        return target

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        objects = list(pool.map(compile_unit, range(units)))
    program = os.path.join(folder, name)
    if not newer(program, objects):
        subprocess.run([compiler, "-m32", "-g", "-o", program] + objects, check=True)
    return program


def dwarf_size(program):
    total = 0
    for line in subprocess.run(["readelf", "-SW", program], stdout=subprocess.PIPE, text=True,
                               check=True).stdout.splitlines():
        words = line.replace("[ ", "[").split()
        if len(words) > 5 and words[1].startswith(".debug_"):
            total += int(words[5], 16)
    return total


def run(command):
    """Wall time (s) and peak resident memory (KB) of one run of COMMAND."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("%s failed (%d)" % (" ".join(command), child.returncode))
    return elapsed, usage.ru_maxrss


def compare(dbgtwin, program, runs, time_goal):
    twin = program + ".exe"
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(run([dbgtwin, program, twin]))
        theirs.append(run(["readelf", "--debug-dump=info,line", program]))
    median = lambda values: statistics.median(values)
    time_ratio = median([o[0] / t[0] for o, t in zip(ours, theirs)])
    memory_ratio = median([o[1] / t[1] for o, t in zip(ours, theirs)])
    print("  time: dbgtwin %.3f s, readelf %.3f s: ratio %.3f (goal: at most %.2f; runs %s)" % (
        median([o[0] for o in ours]), median([t[0] for t in theirs]), time_ratio, time_goal,
        " ".join("%.3f" % (o[0] / t[0]) for o, t in zip(ours, theirs))))
    print("  peak memory: dbgtwin %.1f MB, readelf %.1f MB: ratio %.2f (goal: at most %.1f)" % (
        median([o[1] for o in ours]) / 1e3, median([t[1] for t in theirs]) / 1e3, memory_ratio,
        MEMORY_GOAL))
    print("  twin: %.1f MB" % (os.path.getsize(twin) / 1e6))
    return time_ratio <= time_goal and memory_ratio <= MEMORY_GOAL


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dbgtwin")
    parser.add_argument("--folder")
    parser.add_argument("--inputs", default="c,c++")
    parser.add_argument("--units", type=int, default=130, help="units of the C input")
    parser.add_argument("--cxx-units", type=int, default=14, help="units of the C++ input")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    folder = options.folder or tempfile.mkdtemp(prefix="dbgtwin-bench-")
    met = True
    for kind in options.inputs.split(","):
        units = options.units if kind == "c" else options.cxx_units
        name = "whole" if kind == "c" else "cxx"
        program = build(os.path.join(folder, name), name, kind, units)
        size = dwarf_size(program)
        print("%s: %.1f MB of DWARF in %d units" % (kind.upper(), size / 1e6, units))
        if size < 20e6:
            print("  warning: less than 20 MB of DWARF; give more units")
        met = compare(options.dbgtwin, program, options.runs, TIME_GOALS[kind]) and met
        if kind == "c":
            half = build(os.path.join(folder, "half"), "half", kind, units // 2)
            half_size = dwarf_size(half)
            _, half_memory = run([options.dbgtwin, half, half + ".exe"])
            _, whole_memory = run([options.dbgtwin, program, program + ".exe"])
            print("  dbgtwin peak memory: %.1f MB for %.1f MB of DWARF (%.2f per byte), "
                  "%.1f MB for the first half of the units, %.1f MB (%.2f per byte)" % (
                      whole_memory / 1e3, size / 1e6, whole_memory * 1e3 / size,
                      half_memory / 1e3, half_size / 1e6, half_memory * 1e3 / half_size))
    print("goals met" if met else "goals not met")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
