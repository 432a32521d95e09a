#!/usr/bin/env python3
"""Times cxxpp against gcc -E on large generated inputs (a benchmark, not a test).

bench_pp.py BUILD_DIR [MB ...]   (default sizes: 16 and 64)"""
import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import genpp  # noqa: E402
import pptokens  # noqa: E402

GCC = ["gcc", "-E", "-P", "-undef", "-nostdinc", "-std=gnu89", "-trigraphs", "-funsigned-char",
       "-x", "c"]


def timed(cmd, cwd):
    """Best of 5 wall times and the largest peak RSS (KB) of these runs alone."""
    best = None
    peak = 0
    for _ in range(5):
        start = time.perf_counter()
        child = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        child.returncode = 0
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, usage.ru_maxrss)
    return best, peak


def prepare(mb, tmp, cxxpp):
    """Writes big.c and compares the token sequences (in a child, so the timing process
    stays small: a child's peak RSS counts the parent's pages before its exec)."""
    big = os.path.join(tmp, "big.c")
    genpp.write_big(mb, big)
    ours = subprocess.run([cxxpp, "-E", "-P", "big.c"], cwd=tmp, capture_output=True)
    theirs = subprocess.run(GCC + ["big.c"], cwd=tmp, capture_output=True)
    same = pptokens.tokens(ours.stdout.decode("latin-1")) == \
        pptokens.tokens(theirs.stdout.decode("latin-1"))
    print("%d MB input: token sequences %s" % (mb, "equal" if same else "DIFFER"), flush=True)


def main():
    if sys.argv[1] == "--prepare":
        prepare(int(sys.argv[2]), sys.argv[3], sys.argv[4])
        return
    build = os.path.abspath(sys.argv[1])
    sizes = [int(s) for s in sys.argv[2:]] or [16, 64]
    cxxpp = os.path.join(build, "bin", "cxxpp")
    with tempfile.TemporaryDirectory() as tmp:
        for mb in sizes:
            subprocess.run([sys.executable, os.path.abspath(__file__), "--prepare", str(mb), tmp,
                            cxxpp], check=True)
            size = os.path.getsize(os.path.join(tmp, "big.c")) / (1024 * 1024)
            runs = [("cxxpp -E -P", [cxxpp, "-E", "-P", "big.c"]),
                    ("cxxpp --tokens -q", [cxxpp, "--tokens", "-q", "big.c"]),
                    # Output to a discarded pipe, never `-o /dev/null`: gcc removes its output
                    # file when it fails, which as root would remove the device.
                    ("gcc -E", GCC + ["big.c"])]
            results = {}
            for name, cmd in runs:
                results[name] = timed(cmd, tmp)
            gcc_time = results["gcc -E"][0]
            for name, (t, rss) in results.items():
                print("  %-18s %7.1f MB/s  %5.2fx gcc  peak RSS %d MB"
                      % (name, size / t, t / gcc_time, rss // 1024))


if __name__ == "__main__":
    main()
