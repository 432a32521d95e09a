#!/usr/bin/python3
"""Expressions over the names of tests/fixture.txt, one a line: every pair of binary operators
(--pairs), seeded random expressions (--seed N --count M), or seeded random casts and sizeof
forms over declarator-heavy type-ids (--types --seed N --count M)."""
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


BASES = ['int', 'char', 'unsigned long', 'const char', 'volatile int', 'double', 'Foo', 'Bar',
         'const Bar', 'Box<int>', 'Buf<10>', 'unsigned char', 'long long', 'signed char']
CV = ['', '', '', ' const', ' volatile', ' const volatile']


def type_tree(rng, depth):
    """A random type as a tree: ('base', text), ('ptr', cv, t), ('mptr', cv, t), ('array', n, t)
    or ('func', [params], varargs, cv, t)."""
    if depth <= 0 or rng.random() < 0.2:
        return ('base', rng.choice(BASES))
    inner = type_tree(rng, depth - 1)
    r = rng.random()
    kind = inner[0]
    if r < 0.4:
        return ('ptr', rng.choice(CV), inner)
    if r < 0.5 and kind not in ('func',):
        return ('mptr', rng.choice(CV), inner)
    if r < 0.7 and kind != 'func':
        return ('array', rng.randint(1, 9), inner)
    if kind not in ('func', 'array'):
        params = [type_tree(rng, depth - 2) for _ in range(rng.randint(0, 3))]
        params = [p for p in params if p[0] != 'func']
        return ('func', params, rng.random() < 0.2, rng.choice(['', '', ' const']), inner)
    return ('ptr', '', inner)


def declarator(t, inner=''):
    """The abstract declaration of T with INNER at the declarator's place."""
    kind = t[0]
    if kind == 'base':
        return t[1] + (' ' + inner if inner else '')
    if kind in ('ptr', 'mptr'):
        op = ('*' if kind == 'ptr' else 'Foo::*') + t[1] + (' ' + inner if inner else '')
        if t[2][0] in ('array', 'func'):
            op = '(' + op + ')'
        return declarator(t[2], op)
    if kind == 'array':
        return declarator(t[2], inner + '[%d]' % t[1])
    params = ', '.join(declarator(p) for p in t[1])
    if t[2]:
        params = params + ', ...' if params else '...'
    return declarator(t[4], inner + '(' + params + ')' + t[3])


def type_form(rng):
    t = type_tree(rng, 4)
    text = declarator(t)
    if t[0] in ('ptr', 'mptr') and rng.random() < 0.5:
        # clang's type of a cast drops the cast's own top-level qualifiers
        return '(%s) p' % declarator((t[0], '', t[2]))
    return 'sizeof(%s)' % text


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('--pairs', action='store_true')
    ap.add_argument('--types', action='store_true')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--count', type=int, default=200)
    args = ap.parse_args()
    if args.pairs:
        for e in pairs():
            print(e)
        return
    rng = random.Random(args.seed)
    for _ in range(args.count):
        print(type_form(rng) if args.types else expr(rng, 4))


if __name__ == '__main__':
    main()
