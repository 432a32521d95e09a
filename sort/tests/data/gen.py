#!/usr/bin/env python3
"""Seeded generator of sort test lines.

Each line has 3 to 5 fields separated by blanks or by commas: words, integers
(no commas, no plus signs), decimals and empty fields, with duplicate keys, a
few tabs and NUL bytes. Every line ends in LF and none is above 4096 bytes.

usage: gen.py SEED OUT (--lines N | --bytes N) [--unicode]
"""
import argparse
import random

WORDS = ["alpha", "beta", "Gamma", "delta", "epsilon", "zeta", "Eta", "theta",
         "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi", "Rho",
         "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega", "a-b", "a.b",
         "x_y", "A", "b", "aa", "AB"]
UNICODE = ["é", "ő", "€", "語", "ab", "Ab", "zé", "ÿ", "Ā", "ࠀ", "߿"]


def field(rng, unicode):
    kind = rng.random()
    if kind < 0.35:
        pool = UNICODE if unicode and rng.random() < 0.5 else WORDS
        word = rng.choice(pool)
        if rng.random() < 0.3:
            word += rng.choice(pool)
        return word
    if kind < 0.6:
        n = rng.choice([0, 1, 7, 10, 42, 100, 999, 1000, rng.randint(-100000, 100000),
                        rng.randint(0, 10 ** 9)])
        return str(n)
    if kind < 0.8:
        return "%d.%0*d" % (rng.randint(-999, 999), rng.randint(1, 3), rng.randint(0, 999))
    if kind < 0.9:
        return ""
    if kind < 0.95:
        return rng.choice(WORDS) + "\t" + rng.choice(WORDS)
    return rng.choice(WORDS) + "\0" + str(rng.randint(0, 9))


def line(rng, unicode, keys):
    sep = rng.choice([" ", " ", "  ", ","])
    count = rng.randint(3, 5)
    fields = [field(rng, unicode) for _ in range(count)]
    if keys and rng.random() < 0.3:
        fields[0] = rng.choice(keys)  # duplicate keys
    text = sep.join(fields)
    if rng.random() < 0.05:
        text = " " + text
    return text.encode("utf-8")[:4000] + b"\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int)
    parser.add_argument("out")
    parser.add_argument("--lines", type=int)
    parser.add_argument("--bytes", type=int)
    parser.add_argument("--unicode", action="store_true")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    keys = ["dup", "dup2", "0", "10"]
    written = 0
    count = 0
    chunk = []
    with open(args.out, "wb") as out:
        while True:
            if args.lines is not None and count >= args.lines:
                break
            if args.bytes is not None and written >= args.bytes:
                break
            data = line(rng, args.unicode, keys)
            chunk.append(data)
            written += len(data)
            count += 1
            if len(chunk) >= 4096:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))


if __name__ == "__main__":
    main()
