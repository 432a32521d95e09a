#!/usr/bin/python3
"""Expressions over the names of tests/fixture.txt, one a line: every pair of binary operators
(--pairs), or seeded random expressions (--seed N --count M)."""
import argparse
import random

BINARY = ['*', '/', '%', '+', '-', '<<', '>>', '<', '>', '<=', '>=', '==', '!=', '&', '^', '|',
          '&&', '||', '=', '*=', '/=', '%=', '+=', '-=', '<<=', '>>=', '&=', '^=', '|=', ',']
PREFIX = ['-', '+', '!', '~', '++', '--', '*', '&', 'sizeof ']
INTS = ['a', 'b', 'c', 'd', 'e', 'x', 'y', '1', '2', '7', 's.m', 'ps->n', 'arr[2]', 'u']
TYPES = ['int', 'char', 'unsigned', 'long', 'short', 'double', 'unsigned char',
         'char *', 'int *', 'const char *', 'long double']


def pairs():
    for a in BINARY:
        for b in BINARY:
            yield 'a %s b %s c' % (a, b)


def expr(rng, depth):
    if depth <= 0 or rng.random() < 0.25:
        return rng.choice(INTS)
    r = rng.random()
    if r < 0.45:
        return '%s %s %s' % (expr(rng, depth - 1), rng.choice(BINARY[:17]), expr(rng, depth - 1))
    if r < 0.55:
        return '%s%s' % (rng.choice(PREFIX[:4]), expr(rng, depth - 1))
    if r < 0.65:
        return '(%s)' % expr(rng, depth - 1)
    if r < 0.72:
        return '%s ? %s : %s' % (expr(rng, depth - 1), expr(rng, depth - 1), expr(rng, depth - 1))
    if r < 0.80:
        return '(%s)%s' % (rng.choice(TYPES), expr(rng, depth - 1))
    if r < 0.85:
        return 'sizeof(%s)' % rng.choice(TYPES)
    if r < 0.92:
        return 'f(%s)' % ', '.join(expr(rng, depth - 1) for _ in range(rng.randint(0, 3)))
    return '%s = %s' % (rng.choice(['a', 'b', 's.n', 'arr[1]', '*p']), expr(rng, depth - 1))


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('--pairs', action='store_true')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--count', type=int, default=200)
    args = ap.parse_args()
    if args.pairs:
        for e in pairs():
            print(e)
        return
    rng = random.Random(args.seed)
    for _ in range(args.count):
        print(expr(rng, 4))


if __name__ == '__main__':
    main()
