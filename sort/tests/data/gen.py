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
KEYS = ["dup", "dup2", "0", "10"]
SEPARATORS = [" ", " ", "  ", ","]
NUMBERS = [0, 1, 7, 10, 42, 100, 999, 1000]


def lines(rng, unicode):
    """Endless lines of RNG, as bytes.

    The draws are those of rng.choice and rng.randint (Random._randbelow: the
    fewest bits that hold the range, drawn again while above it) made inline,
    in the same order: a 50 MB input took most of its sort test's time in
    their calls.
    """
    random = rng.random
    bits = rng.getrandbits

    def below(n, k):  # rng._randbelow(n), k = n.bit_length()
        r = bits(k)
        while r >= n:
            r = bits(k)
        return r

    nw, kw = len(WORDS), len(WORDS).bit_length()
    nu, ku = len(UNICODE), len(UNICODE).bit_length()
    while True:
        sep = SEPARATORS[below(4, 3)]
        fields = []
        for _ in range(3 + below(3, 2)):
            kind = random()
            if kind < 0.35:
                if unicode and random() < 0.5:
                    pool, n, k = UNICODE, nu, ku
                else:
                    pool, n, k = WORDS, nw, kw
                word = pool[below(n, k)]
                if random() < 0.3:
                    word += pool[below(n, k)]
                fields.append(word)
            elif kind < 0.6:
                a = below(200001, 18) - 100000
                b = below(10 ** 9 + 1, 30)
                pick = below(10, 4)
                fields.append(str(NUMBERS[pick] if pick < 8 else a if pick == 8 else b))
            elif kind < 0.8:
                whole = below(1999, 11) - 999
                width = 1 + below(3, 2)
                fields.append("%d.%0*d" % (whole, width, below(1000, 10)))
            elif kind < 0.9:
                fields.append("")
            elif kind < 0.95:
                fields.append(WORDS[below(nw, kw)] + "\t" + WORDS[below(nw, kw)])
            else:
                fields.append(WORDS[below(nw, kw)] + "\0" + str(below(10, 4)))
        if random() < 0.3:
            fields[0] = KEYS[below(4, 3)]  # duplicate keys
        text = sep.join(fields)
        if random() < 0.05:
            text = " " + text
        yield text.encode("utf-8")[:4000] + b"\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int)
    parser.add_argument("out")
    parser.add_argument("--lines", type=int)
    parser.add_argument("--bytes", type=int)
    parser.add_argument("--unicode", action="store_true")
    args = parser.parse_args()
    made = lines(random.Random(args.seed), args.unicode)
    written = 0
    count = 0
    chunk = []
    with open(args.out, "wb") as out:
        while True:
            if args.lines is not None and count >= args.lines:
                break
            if args.bytes is not None and written >= args.bytes:
                break
            data = next(made)
            chunk.append(data)
            written += len(data)
            count += 1
            if len(chunk) >= 4096:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))


if __name__ == "__main__":
    main()
