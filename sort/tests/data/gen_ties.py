#!/usr/bin/env python3
"""Seeded generator of lines "NUMBER WORD NUMBER" whose words are WORDS words of six letters,
each in random case with, half the time, one of - . ' _ put in: under en_US.UTF-8 the words
of one spelling tie at the first level of the collation, so the second fields make WORDS
large groups of ties.

usage: gen_ties.py SEED OUT --words N (--lines N | --bytes N)
"""
import argparse
import random


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int)
    parser.add_argument("out")
    parser.add_argument("--words", type=int, default=1)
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
            out.write(line)
            written += len(line)
            count += 1


if __name__ == "__main__":
    main()
