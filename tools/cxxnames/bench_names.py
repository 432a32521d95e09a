#!/usr/bin/env python3
"""Decoding speed of cxxnames against llvm-undname-14 (a benchmark, not a test).

Usage: bench_names.py [CXXNAMES] [DECLARATIONS]

Generates a C++ file with about DECLARATIONS (30,000) declarations of the corpus's kinds,
compiles it for the other vendor's ABI, repeats its decorated names to 100,000 lines and times
the best of five runs of
  cxxnames --text-only   decoding and the declaration text only,
  cxxnames               all three name parts,
  llvm-undname-14        the reference.
Prints names per second and the ratio of each to llvm-undname-14 (above 1: faster).
"""
import os
import random
import subprocess
import sys
import tempfile
import time

LINES = 100000
RUNS = 5
TYPES = ["int", "char *", "const char *", "unsigned long", "double", "long double &",
         "short", "signed char", "float *", "void *", "unsigned char", "long"]


def generate(count):
    rng = random.Random(54)
    out = ["struct S%d {};" % i for i in range(40)]
    out += ["template <class T, int N> struct Tp { void m(T, T *); static int z; };",
            "template <class T, int N> void Tp<T, N>::m(T, T *) {}",
            "template <class T, int N> int Tp<T, N>::z = N;"]
    made = 0
    i = 0
    while made < count:
        kind = i % 5
        s = "S%d" % rng.randrange(40)
        t = [rng.choice(TYPES) for _ in range(3)]
        if kind == 0:
            out.append("void fn%d(%s, %s, struct %s *, %s) {}" % (i, t[0], t[1], s, t[2]))
            made += 1
        elif kind == 1:
            out.append("struct Cl%d { Cl%d(const Cl%d &); int m(%s, %s *) const; "
                       "static void s(%s); int operator+(int); static int d; };"
                       % (i, i, i, t[0], s, t[1]))
            out.append("Cl%d::Cl%d(const Cl%d &) {} int Cl%d::m(%s, %s *) const { return 0; } "
                       "void Cl%d::s(%s) {} int Cl%d::operator+(int) { return 0; } "
                       "int Cl%d::d;" % (i, i, i, i, t[0], s, i, t[1], i, i))
            made += 5
        elif kind == 2:
            out.append("template struct Tp<%s, %d>;" % (s, i))
            made += 2
        elif kind == 3:
            out.append("%s *gv%d;" % (t[0].replace(" &", ""), i))
            made += 1
        else:
            out.append("namespace Ns%d { struct In { int f(%s, %s); }; } "
                       "int Ns%d::In::f(%s, %s) { return 0; }" % (i, t[0], s, i, t[0], s))
            made += 1
        i += 1
    return "\n".join(out) + "\n"


def best_time(command, names):
    best = None
    for _ in range(RUNS):
        with open(names, "rb") as stdin, open(os.devnull, "wb") as stdout:
            start = time.perf_counter()
            subprocess.run(command, stdin=stdin, stdout=stdout, check=True)
            elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main(argv):
    if len(argv) > 3 or (len(argv) > 1 and argv[1] in ("-h", "--help")):
        print(__doc__.strip())
        return 0 if len(argv) > 1 else 2
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    cxxnames = argv[1] if len(argv) > 1 else os.path.join(root, "build", "bin", "cxxnames")
    declarations = int(argv[2]) if len(argv) > 2 else 30000
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "bench.cpp")
        obj = os.path.join(tmp, "bench.obj")
        with open(source, "w") as f:
            f.write(generate(declarations))
        subprocess.run(["clang", "-target", "i386-pc-windows-msvc", "-w", "-c", source, "-o", obj],
                       check=True)
        symbols = subprocess.run(["llvm-nm-14", "--defined-only", "-j", obj], check=True,
                                 capture_output=True).stdout.decode("latin-1").split("\n")
        decorated = sorted({s for s in symbols if s.startswith("?")})
        lines = [decorated[i % len(decorated)] for i in range(LINES)]
        names = os.path.join(tmp, "names.txt")
        with open(names, "w", encoding="latin-1") as f:
            f.write("\n".join(lines) + "\n")
        print("%d distinct names, %d lines, best of %d runs" % (len(decorated), LINES, RUNS))
        reference = best_time(["llvm-undname-14"], names)
        for label, command in (("cxxnames --text-only", [cxxnames, "--text-only"]),
                               ("cxxnames (all parts)", [cxxnames]),
                               ("llvm-undname-14", ["llvm-undname-14"])):
            seconds = reference if command[0] == "llvm-undname-14" else best_time(command, names)
            print("%-22s %10.0f names/s  ratio to llvm-undname-14: %.2f"
                  % (label, LINES / seconds, reference / seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
