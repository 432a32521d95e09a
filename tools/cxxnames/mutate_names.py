#!/usr/bin/env python3
"""Seeded mutations of names, one a line, for robustness runs.

Usage: mutate_names.py SEED COUNT < names > mutated

Every name cut at every length comes first; the rest, up to COUNT lines, are names with bytes
flipped and "?", "@", "$" and digits inserted, removed or repeated. No line holds a NUL, a line
feed or a carriage return.
"""
import random
import sys

INSERTED = b"?@$0123456789"


def flip(rng, name):
    i = rng.randrange(len(name))
    byte = rng.choice([b for b in range(1, 256) if b not in (10, 13)])
    return name[:i] + bytes([byte]) + name[i + 1:]


def insert(rng, name):
    i = rng.randrange(len(name) + 1)
    return name[:i] + bytes([rng.choice(INSERTED)]) * rng.choice((1, 1, 2, 8)) + name[i:]


def remove(rng, name):
    i = rng.randrange(len(name))
    return name[:i] + name[i + rng.randint(1, 3):]


def repeat(rng, name):
    i = rng.randrange(len(name))
    j = min(len(name), i + rng.randint(1, 6))
    return name[:j] + name[i:j] * rng.randint(1, 20) + name[j:]


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    rng = random.Random(int(argv[1]))
    count = int(argv[2])
    names = [n for n in sys.stdin.buffer.read().split(b"\n") if n]
    if not names:
        return 1
    out = [name[:n] for name in names for n in range(len(name) + 1)]
    operations = (flip, insert, remove, repeat)
    while len(out) < count:
        name = rng.choice(names)
        for _ in range(rng.randint(1, 3)):
            if name:
                name = rng.choice(operations)(rng, name)
        out.append(name)
    sys.stdout.buffer.write(b"\n".join(out[:count]) + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
