#!/usr/bin/env python3
"""Seeded lines of random words, 3 to 8 a line, for the benchmarks: words of 2 to 10
lower-case letters from a vocabulary of 50,000, lines ending in LF, about BYTES in all.

usage: gen_words.py SEED OUT BYTES
"""
import random
import string
import sys


def main():
    seed, out, size = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    rng = random.Random(seed)
    letters = string.ascii_lowercase
    vocabulary = ["".join(rng.choices(letters, k=rng.randint(2, 10))) for _ in range(50000)]
    written = 0
    with open(out, "wb") as f:
        while written < size:
            counts = rng.choices(range(3, 9), k=20000)
            words = rng.choices(vocabulary, k=sum(counts))
            lines, at = [], 0
            for n in counts:
                lines.append(" ".join(words[at:at + n]))
                at += n
            data = ("\n".join(lines) + "\n").encode()
            if written + len(data) > size:
                cut = data.rfind(b"\n", 0, size - written) + 1
                data = data[:cut]
            if not data:
                break
            f.write(data)
            written += len(data)


if __name__ == "__main__":
    main()
