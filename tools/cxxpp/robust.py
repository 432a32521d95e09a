#!/usr/bin/env python3
"""Runs cxxpp over seeded byte mutations of the corpus; fails on a crash or a hang (exit 1 only
says the mutated input had errors).

robust.py CXXPP corpus-dir COUNT [FIRST]   mutations FIRST .. FIRST+COUNT-1"""
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile


def mutate(data, r):
    data = bytearray(data)
    for _ in range(r.randrange(1, 8)):
        op = r.randrange(4)
        pos = r.randrange(len(data) + 1)
        if op == 0 and data:
            del data[min(pos, len(data) - 1)]
        elif op == 1:
            data[pos:pos] = bytes([r.choice(b"#()\\\"'/*\n,.?=<>LxX0123456789" + bytes([0, 0x1a, 0xff]))])
        elif op == 2 and data:
            data[min(pos, len(data) - 1)] = r.randrange(256)
        else:
            k = r.randrange(len(data) + 1)
            data[pos:pos] = data[k:k + r.randrange(1, 40)]
    return bytes(data)


def main():
    cxxpp, corpus, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    first = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    sources = [os.path.join(corpus, f) for f in sorted(os.listdir(corpus)) if f.endswith(".c")]
    bad = []
    with tempfile.TemporaryDirectory() as tmp:
        def one(i):
            r = random.Random(i)
            src = sources[i % len(sources)]
            path = os.path.join(tmp, "m%d.c" % i)
            with open(path, "wb") as f:
                f.write(mutate(open(src, "rb").read(), r))
            for mode in (["-E"], ["--tokens"]):
                try:
                    p = subprocess.run([cxxpp] + mode + ["-I", os.path.join(corpus, "inc"), path],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       timeout=20)
                    if p.returncode not in (0, 1):
                        bad.append("%s %s exit %d" % (path, mode[0], p.returncode))
                except subprocess.TimeoutExpired:
                    bad.append("%s %s hangs" % (path, mode[0]))
            if not bad or not bad[-1].startswith(path):
                os.unlink(path)
        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            list(pool.map(one, range(first, first + count)))
        for b in bad:
            print(b)
    print("%d mutations, %d failures" % (count, len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
