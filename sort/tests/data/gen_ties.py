#!/usr/bin/env python3
"""Seeded generator of lines "NUMBER WORD NUMBER" whose words are WORDS words of six letters,
each in random case with, half the time, one of - . ' _ put in: under en_US.UTF-8 the words
of one spelling tie at the first level of the collation, so the second fields make WORDS
large groups of ties. With --empty F, that share of the lines has a second field that is
empty or of blanks and - . ' _ alone ("NUMBER", "NUMBER ", "NUMBER - NUMBER"): a group of
ties that spans the input.

usage: gen_ties.py SEED OUT --words N [--empty F] (--lines N | --bytes N)
"""
import argparse
import random


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int)
    parser.add_argument("out")
    parser.add_argument("--words", type=int, default=1)
    parser.add_argument("--empty", type=float, default=0.0)
    parser.add_argument("--lines", type=int)
    parser.add_argument("--bytes", type=int)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    words = ["".join(rng.choice("abcdefghij") for _ in range(6)) for _ in range(args.words)]
    written = count = 0
    with open(args.out, "w", encoding="ascii") as out:
        while (args.lines is None or count < args.lines) and (
            args.bytes is None or written < args.bytes
        ):
            word = "".join(c.upper() if rng.random() < 0.5 else c for c in rng.choice(words))
            if rng.random() < 0.5:
                at = rng.randrange(len(word) + 1)
                word = word[:at] + rng.choice("-.'_") + word[at:]
            line = "%d %s %d\n" % (rng.randrange(10**9), word, rng.randrange(1000))
            if args.empty > 0 and rng.random() < args.empty:
                kind = rng.randrange(4)
                if kind < 2:
                    line = "%d\n" % rng.randrange(10**9)
                else:
                    mark = "".join(rng.choice(" -.'_") for _ in range(rng.randrange(1, 3)))
                    tail = " %d" % rng.randrange(1000) if kind == 3 else ""
                    line = "%d %s%s\n" % (rng.randrange(10**9), mark, tail)
            out.write(line)
            written += len(line)
            count += 1


if __name__ == "__main__":
    main()
