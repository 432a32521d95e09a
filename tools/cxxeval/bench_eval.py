#!/usr/bin/env python3
"""Times the C++ evaluator over the corpus fixture (a benchmark, not a test).

Prints microseconds per validation and per evaluation (best of 5 runs of cxxeval with
--repeat 1 and --repeat 1000), the ratio of a validation to clang's time per expression for
-fsyntax-only over the program holding the same expressions, and cxxeval's peak RSS after
100,000 evaluations.

usage: bench_eval.py [--build BUILD_DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def best(cmd, stdin_text, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, input=stdin_text, capture_output=True, text=True, check=True)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = ap.parse_args()
    cxxeval = os.path.join(args.build, "bin", "cxxeval")
    if not os.access(cxxeval, os.X_OK):
        sys.stderr.write("bench_eval.py: %s is not built\n" % cxxeval)
        return 1
    clang = shutil.which("clang")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "evalfix.py"), "--out", folder,
                        "--corpus", os.path.join(ROOT, "debugger/eval-cxx/tests/eval/corpus.txt")],
                       check=True)
        with open(os.path.join(folder, "exprs.txt")) as f:
            exprs = f.read()
        n = exprs.count("\n")
        fixture = ["--fixture", os.path.join(folder, "probe.fix")]
        once = best([cxxeval] + fixture, exprs)
        many = best([cxxeval, "--repeat", "1000"] + fixture, exprs)
        evaluation = (many - once) / (999.0 * n)
        validation = once / n - evaluation
        print("expressions: %d" % n)
        print("validation: %.2f us per expression" % (validation * 1e6))
        print("evaluation: %.2f us per expression" % (evaluation * 1e6))
        if clang:
            source = os.path.join(folder, "probe.cpp")
            parse = best([clang, "-std=c++98", "-m32", "-w", "-fsyntax-only", source], "")
            print("clang -fsyntax-only: %.2f us per expression; validation / clang = %.2f" %
                  (parse / n * 1e6, validation / (parse / n)))
        else:
            print("clang is not installed: no comparison")
        for cycles in (1000, 100000):
            lines = exprs.splitlines(True)
            path = os.path.join(folder, "cycles.txt")
            with open(path, "w") as f:
                f.writelines(lines[i % len(lines)] for i in range(cycles))
            with open(path) as stdin, open(os.devnull, "w") as out:
                child = subprocess.Popen([cxxeval] + fixture, stdin=stdin, stdout=out)
                _, status, usage = os.wait4(child.pid, 0)
                child.returncode = status
            print("peak RSS after %d validate, evaluate and free cycles: %d KiB" %
                  (cycles, usage.ru_maxrss))
        repeat = max(1, 100000 // n)
        # The child's own figure: wait4 reports that process alone.
        with open(os.path.join(folder, "exprs.txt")) as stdin, open(os.devnull, "w") as out:
            child = subprocess.Popen([cxxeval, "--repeat", str(repeat)] + fixture, stdin=stdin,
                                     stdout=out)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = status
        peak = usage.ru_maxrss
        print("peak RSS after %d evaluations: %d KiB" % (repeat * n, peak))
    return 0


if __name__ == "__main__":
    sys.exit(main())
