#!/usr/bin/python3
"""cxxpp_bench.py CXXPP [--folder DIR] [--mb N] [--runs N] [--only NAME]: times `cxxpp -E -P`
against `gcc -E -P` (the same dialect switches the tests compare with) on three generated inputs
of N MB (16 by default): genpp's benchmark input (few macros, many conditional groups), an
expansion-heavy one (nested function-like macros, `#` and `##`, X-macro tables) and one of
ordinary code with macros of two or three levels. The two programs run in turn, RUNS times each
(5 by default) after a warm-up; it prints each side's median wall and CPU seconds, the median
of the pair by pair ratios of gcc's time to ours (our speed in times gcc's: at least 4 is the
goal), both peak memories (under 16 MB is the goal for ours), whether the token sequences are
equal, the output's size against the input's, and the machine's load before and after."""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import genpp  # noqa: E402
import pptokens  # noqa: E402

GCC = ["gcc", "-E", "-P", "-undef", "-nostdinc", "-std=gnu89", "-trigraphs", "-funsigned-char",
       "-x", "c"]
INPUTS = [("genpp", genpp.write_big), ("expansion", genpp.write_expansion),
          ("ordinary", genpp.write_ordinary)]


def run_once(command, folder):
    """Wall seconds, CPU seconds and peak resident KB of one run, output thrown away. The peak
    is the one /usr/bin/time reports: a child started from this process would count this
    process's pages too until its exec."""
    peak_file = os.path.join(folder, "peak.txt")
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command,
                                 cwd=folder, stdout=null, stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("%s failed (status %d)" % (" ".join(command), status))
    with open(peak_file) as f:
        peak = int(f.read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, peak


def compare(cxxpp, source, folder):
    """Whether the two outputs are token-equal, and our output's size (in a child, so that this
    process stays small)."""
    probe = ("import subprocess, sys; sys.path.insert(0, %r); import pptokens; "
             "a = subprocess.run(%r, cwd=%r, stdout=subprocess.PIPE, check=True).stdout; "
             "b = subprocess.run(%r, cwd=%r, stdout=subprocess.PIPE, check=True).stdout; "
             "print(int(pptokens.tokens(a.decode('latin-1')) == "
             "pptokens.tokens(b.decode('latin-1'))), len(a))"
             % (os.path.dirname(HERE), [cxxpp, "-E", "-P", source], folder, GCC + [source],
                folder))
    same, size = subprocess.run([sys.executable, "-c", probe], stdout=subprocess.PIPE,
                                text=True, check=True).stdout.split()
    return same == "1", int(size)


def load():
    return "%.1f" % os.getloadavg()[0]


def bench(name, writer, options):
    source = os.path.join(options.folder, name + ".c")
    writer(options.mb, source)
    size = os.path.getsize(source)
    same, out_size = compare(options.cxxpp, name + ".c", options.folder)
    ours_cmd = [options.cxxpp, "-E", "-P", name + ".c"]
    gcc_cmd = GCC + [name + ".c"]
    run_once(ours_cmd, options.folder)
    run_once(gcc_cmd, options.folder)
    ours, theirs = [], []
    for _ in range(options.runs):
        ours.append(run_once(ours_cmd, options.folder))
        theirs.append(run_once(gcc_cmd, options.folder))
    wall = statistics.median(t[0] / o[0] for o, t in zip(ours, theirs))
    cpu = statistics.median(t[1] / o[1] for o, t in zip(ours, theirs))
    med = lambda runs, i: statistics.median(r[i] for r in runs)  # noqa: E731
    print("%s: %.1f MB in, %.1f MB out (%.1f times), tokens %s" % (
        name, size / 2**20, out_size / 2**20, out_size / size, "equal" if same else "DIFFER"))
    print("  cxxpp -E -P  %6.2f s wall %6.2f s CPU  peak %6.1f MB" % (
        med(ours, 0), med(ours, 1), max(r[2] for r in ours) / 1024))
    print("  gcc -E -P    %6.2f s wall %6.2f s CPU  peak %6.1f MB" % (
        med(theirs, 0), med(theirs, 1), max(r[2] for r in theirs) / 1024))
    print("  speed: %.2f times gcc's by wall time, %.2f by CPU time (medians of %d pairs; "
          "goal: at least 4, peak under 16 MB)" % (wall, cpu, options.runs), flush=True)
    return same


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cxxpp")
    parser.add_argument("--folder", default=None)
    parser.add_argument("--mb", type=int, default=16)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", choices=[n for n, _ in INPUTS])
    options = parser.parse_args()
    options.cxxpp = os.path.abspath(options.cxxpp)
    if not options.folder:
        import tempfile
        options.folder = tempfile.mkdtemp(prefix="cxxpp-bench-")
    options.folder = os.path.abspath(options.folder)
    os.makedirs(options.folder, exist_ok=True)
    print("load average %s on %d processors at the start" % (load(), os.cpu_count()), flush=True)
    equal = True
    for name, writer in INPUTS:
        if not options.only or options.only == name:
            equal = bench(name, writer, options) and equal
    print("load average %s at the end" % load())
    return 0 if equal else 1


if __name__ == "__main__":
    sys.exit(main())
