#!/usr/bin/env python3
"""Compares the token sequence of `cxxpp -E -P` with gcc's and mcpp's.

compare.py CXXPP corpus-dir SEEDS   exits 1 and lists the cases that differ"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genpp  # noqa: E402
import pptokens  # noqa: E402

GCC = ["gcc", "-E", "-P", "-undef", "-nostdinc", "-std=gnu89", "-trigraphs", "-funsigned-char",
       "-x", "c"]


COMPARED = {"gcc": 0, "mcpp": 0}


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return p.returncode, p.stdout.decode("latin-1")


def mcpp_fits(text):
    return "//" not in text and "??" not in text and all(ord(c) < 0x80 for c in text)


def check(cxxpp, path, incdir, failures):
    cwd = os.path.dirname(path)
    name = os.path.basename(path)
    env_inc = ["-I", incdir]
    _, ours = run([cxxpp, "-E", "-P"] + env_inc + [name], cwd)
    ours = pptokens.tokens(ours)
    rc, theirs = run(GCC + env_inc + [name], cwd)
    if rc == 0:
        COMPARED["gcc"] += 1
        if pptokens.tokens(theirs) != ours:
            failures.append("gcc: " + path)
    text = open(path, encoding="latin-1").read()
    if mcpp_fits(text):
        rc, theirs = run(["mcpp", "-P", "-N", "-I-"] + env_inc + [name], cwd)
        if rc == 0:
            COMPARED["mcpp"] += 1
            if pptokens.tokens(theirs) != ours:
                failures.append("mcpp: " + path)


def main():
    cxxpp, corpus, seeds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    failures = []
    count = 0
    for f in sorted(os.listdir(corpus)):
        if f.endswith(".c"):
            check(cxxpp, os.path.join(corpus, f), os.path.join(corpus, "inc"), failures)
            count += 1
    def one(seed, tmp):
        d = os.path.join(tmp, str(seed))
        genpp.write_case(seed, d)
        check(cxxpp, os.path.join(d, "main.c"), os.path.join(d, "inc"), failures)

    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            list(pool.map(lambda s: one(s, tmp), range(seeds)))
        count += seeds
    for f in failures:
        print("differs:", f)
    print("%d cases (%d compared with gcc, %d with mcpp), %d differ"
          % (count, COMPARED["gcc"], COMPARED["mcpp"], len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
