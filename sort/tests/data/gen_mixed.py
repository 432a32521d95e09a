#!/usr/bin/env python3
"""Seeded generator of lines that mix letters of both cases, digits, blanks and the
punctuation - . , _ with non-ASCII letters (a fifth of the characters): the lines on which a
locale's collation is hardest to follow.

usage: gen_mixed.py SEED OUT (--lines N | --bytes N) [--long F] [--length N]
--long F: a share F of the lines is 500 to 4,000 bytes long.
--length N: every line is N characters long.
"""
import argparse
import random

ASCII = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789   -.,_"
OTHER = "éèÉåÅßñÑøØłŁžçÇüÜœæ"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int)
    parser.add_argument("out")
    parser.add_argument("--lines", type=int)
    parser.add_argument("--bytes", type=int)
    parser.add_argument("--long", type=float, default=0.0)
    parser.add_argument("--length", type=int)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    written = count = 0
    with open(args.out, "wb") as out:
        while (args.lines is None or count < args.lines) and (
            args.bytes is None or written < args.bytes
        ):
            # A block of lines at a time: one draw per character is what costs.
            n = 4096 if args.lines is None else min(4096, args.lines - count)
            lengths = [rng.randint(0, 24) for _ in range(n)]
            if args.length is not None:
                lengths = [args.length] * n
            if args.long > 0:
                # Characters, not bytes: a fifth of them take two bytes.
                lengths = [
                    rng.randint(420, 3300) if rng.random() < args.long else length
                    for length in lengths
                ]
            chars = rng.choices(ASCII, k=sum(lengths))
            other = rng.choices(OTHER, k=len(chars))
            for k in range(len(chars)):
                if rng.random() < 0.2:
                    chars[k] = other[k]
            text, at = [], 0
            for length in lengths:
                text.append("".join(chars[at : at + length]))
                at += length
            block = ("\n".join(text) + "\n").encode("utf-8")
            out.write(block)
            written += len(block)
            count += n


if __name__ == "__main__":
    main()
