#!/usr/bin/env python3
"""Compares the token sequence of `cxxpp -E -P` with gcc's and mcpp's.

compare.py CXXPP CORPUS-DIR COUNT [--first N] [--no-corpus] [--gcc-floor P] [--mcpp-floor P]

Checks the corpus files (unless --no-corpus) and the seeded programs FIRST ..
FIRST+COUNT-1. A case an oracle refuses (non-zero exit) is dropped for that
oracle and listed by name. Exits 1 when a case differs, or when an oracle
compared fewer than P percent of the cases."""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genpp  # noqa: E402
import pptokens  # noqa: E402

GCC = ["gcc", "-E", "-P", "-undef", "-nostdinc", "-std=gnu89", "-trigraphs", "-funsigned-char",
       "-x", "c"]


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.cases = 0
        self.compared = {"gcc": 0, "mcpp": 0}
        self.unfit = 0  # cases mcpp cannot read (// comments, trigraphs, 8-bit text)
        self.dropped = []
        self.failures = []

    def add(self, cases=0, oracle=None, unfit=0, dropped=None, failure=None):
        with self.lock:
            self.cases += cases
            if oracle:
                self.compared[oracle] += 1
            self.unfit += unfit
            if dropped:
                self.dropped.append(dropped)
            if failure:
                self.failures.append(failure)


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return p.returncode, p.stdout.decode("latin-1")


def mcpp_fits(text):
    return "//" not in text and "??" not in text and all(ord(c) < 0x80 for c in text)


def compare_with(oracle, cmd, cwd, label, ours, tally):
    rc, theirs = run(cmd, cwd)
    if rc != 0:
        tally.add(dropped="%s exit %d: %s" % (oracle, rc, label))
        return
    differs = pptokens.tokens(theirs) != ours
    tally.add(oracle=oracle, failure=("%s: %s" % (oracle, label)) if differs else None)


def check(cxxpp, path, incdir, tally, label):
    cwd = os.path.dirname(path)
    name = os.path.basename(path)
    env_inc = ["-I", incdir]
    tally.add(cases=1)
    _, ours = run([cxxpp, "-E", "-P"] + env_inc + [name], cwd)
    ours = pptokens.tokens(ours)
    compare_with("gcc", GCC + env_inc + [name], cwd, label, ours, tally)
    text = open(path, encoding="latin-1").read()
    if not mcpp_fits(text):
        tally.add(unfit=1)
        return
    compare_with("mcpp", ["mcpp", "-P", "-N", "-I-"] + env_inc + [name], cwd, label, ours, tally)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cxxpp")
    ap.add_argument("corpus")
    ap.add_argument("count", type=int)
    ap.add_argument("--first", type=int, default=0)
    ap.add_argument("--no-corpus", action="store_true")
    ap.add_argument("--gcc-floor", type=float, default=0)
    ap.add_argument("--mcpp-floor", type=float, default=0)
    a = ap.parse_args()
    tally = Tally()
    if not a.no_corpus:
        for f in sorted(os.listdir(a.corpus)):
            if f.endswith(".c"):
                check(a.cxxpp, os.path.join(a.corpus, f), os.path.join(a.corpus, "inc"), tally, f)

    def one(seed, tmp):
        d = os.path.join(tmp, str(seed))
        genpp.write_case(seed, d)
        check(a.cxxpp, os.path.join(d, "main.c"), os.path.join(d, "inc"), tally, "seed %d" % seed)

    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            list(pool.map(lambda s: one(s, tmp), range(a.first, a.first + a.count)))
    for f in sorted(tally.failures):
        print("differs:", f)
    for d in sorted(tally.dropped):
        print("dropped:", d)
    print("cases %d compared gcc %d mcpp %d unfit-for-mcpp %d dropped %d differ %d"
          % (tally.cases, tally.compared["gcc"], tally.compared["mcpp"], tally.unfit,
             len(tally.dropped), len(tally.failures)))
    short = False
    for oracle, floor in (("gcc", a.gcc_floor), ("mcpp", a.mcpp_floor)):
        if tally.compared[oracle] * 100 < floor * tally.cases:
            print("too few compared with %s: %d of %d cases, floor %g%%"
                  % (oracle, tally.compared[oracle], tally.cases, floor))
            short = True
    return 1 if tally.failures or short or tally.cases == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
