#!/usr/bin/python3
"""Expressions over the names of tests/fixture.txt, one a line: every pair of binary operators
(--pairs), seeded random expressions (--seed N --count M), seeded random casts and sizeof
forms over declarator-heavy type-ids (--types --seed N --count M), seeded integer constant
expressions whose value the i386 rules define (--fold --seed N --count M), or every operator
over every pair of the typing fixture's operands (--typing)."""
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


# Integer types of the i386 target: name, bits, signed, conversion rank.
INT_TYPES = [('char', 8, True, 1), ('short', 16, True, 2), ('int', 32, True, 3),
             ('unsigned', 32, False, 3), ('long', 32, True, 4), ('unsigned long', 32, False, 4),
             ('long long', 64, True, 5), ('unsigned long long', 64, False, 5)]
SUFFIX = {'int': '', 'unsigned': 'u', 'long': 'l', 'unsigned long': 'ul', 'long long': 'll',
          'unsigned long long': 'ull'}
FOLD_BINARY = ['*', '/', '%', '+', '-', '<<', '>>', '<', '>', '<=', '>=', '==', '!=', '&', '^',
               '|', '&&', '||']


class Undefined(Exception):
    """The expression has no value the language defines (it would not be a constant)."""


def fit(t, v):
    bits, signed = t[1], t[2]
    v &= (1 << bits) - 1
    if signed and v >> (bits - 1):
        v -= 1 << bits
    return v


def representable(t, v):
    bits, signed = t[1], t[2]
    return (-(1 << (bits - 1)) <= v < (1 << (bits - 1))) if signed else 0 <= v < (1 << bits)


def by_name(name):
    return next(t for t in INT_TYPES if t[0] == name)


def promote(t):
    return by_name('int') if t[3] < 3 else t


def usual(a, b):
    a, b = promote(a), promote(b)
    if a == b:
        return a
    if a[2] == b[2]:
        return a if a[3] > b[3] else b
    u, s = (a, b) if not a[2] else (b, a)
    if u[3] >= s[3]:
        return u
    if s[1] > u[1]:
        return s
    return next(t for t in INT_TYPES if t[3] == s[3] and not t[2])


def apply_binary(op, lt, lv, rt, rv):
    """(type, value) of L OP R; raises Undefined where the value is not defined."""
    if op in ('&&', '||'):
        return by_name('int'), int((lv != 0 and rv != 0) if op == '&&' else (lv != 0 or rv != 0))
    if op in ('<<', '>>'):
        t = promote(lt)
        count = rv
        if count < 0 or count >= t[1]:
            raise Undefined()
        if op == '>>':
            return t, lv >> count
        if t[2] and (lv < 0 or not representable(t, lv << count)):
            raise Undefined()
        return t, fit(t, lv << count)
    t = usual(lt, rt)
    a, b = fit(t, lv), fit(t, rv)
    if op in ('<', '>', '<=', '>=', '==', '!='):
        return by_name('int'), int(eval('a %s b' % op))
    if op in ('/', '%'):
        if b == 0:
            raise Undefined()
        q = abs(a) // abs(b) * (1 if (a < 0) == (b < 0) else -1)
        v = q if op == '/' else a - q * b
    else:
        v = {'*': a * b, '+': a + b, '-': a - b, '&': a & b, '^': a ^ b, '|': a | b}[op]
    if t[2] and not representable(t, v):
        raise Undefined()
    return t, fit(t, v)


def apply_unary(op, t, v):
    if op == '!':
        return by_name('int'), int(v == 0)
    t = promote(t)
    v = {'-': -v, '~': ~v, '+': v}[op]
    if t[2] and not representable(t, v):
        raise Undefined()
    return t, fit(t, v)


def fold_leaf(rng):
    t = rng.choice(INT_TYPES)
    top = (1 << (t[1] - 1)) - 1 if t[2] else (1 << t[1]) - 1
    v = rng.choice([0, 1, 2, 3, 7, 31, 100, top, top - 1, rng.randint(0, top)])
    if t[0] in SUFFIX:
        return '%d%s' % (v, SUFFIX[t[0]]), t, v
    return '(%s)%d' % (t[0], v), t, v


def fold_expr(rng, depth):
    """(text, type, value) of a random constant expression."""
    if depth <= 0 or rng.random() < 0.2:
        return fold_leaf(rng)
    r = rng.random()
    if r < 0.15:
        text, t, v = fold_expr(rng, depth - 1)
        op = rng.choice(['-', '~', '!', '+'])
        rt, rv = apply_unary(op, t, v)
        return '%s(%s)' % (op, text), rt, rv
    if r < 0.3:
        text, t, v = fold_expr(rng, depth - 1)
        target = rng.choice(INT_TYPES)
        return '(%s)(%s)' % (target[0], text), target, fit(target, v)
    op = rng.choice(FOLD_BINARY)
    lt_text, lt, lv = fold_expr(rng, depth - 1)
    if op in ('<<', '>>'):
        count = rng.randint(0, promote(lt)[1] - 1)
        rt_text, rt, rv = str(count), by_name('int'), count
    else:
        rt_text, rt, rv = fold_expr(rng, depth - 1)
    t, v = apply_binary(op, lt, lv, rt, rv)
    return '(%s) %s (%s)' % (lt_text, op, rt_text), t, v


def fold_forms(rng, count):
    made = 0
    while made < count:
        try:
            text, _, _ = fold_expr(rng, 3)
        except Undefined:
            continue
        made += 1
        yield text


# The operands of the typing fixture (tests/checks/decls.fix of the front end) and literals.
TYPING_OPERANDS = ['i', 'u', 'l', 'ul', 'll', 'ull', 'ch', 'sc', 'uc', 'sh', 'ush', 'd', 'f', 'ld',
                   'e1', 'e2', 'ip', 'cp', 'vp', 'cip', '0', '1u', '2.5']


# Cast targets and operands of the typing corpus.
TYPING_CAST_TARGETS = ['int', 'unsigned char', 'short', 'unsigned long long', 'double', 'float',
                       'long double', 'E1', 'int *', 'const int *', 'void *', 'char *', 'S *',
                       'D *', 'long']
TYPING_CAST_OPERANDS = ['i', 'u', 'll', 'ch', 'd', 'f', 'e1', 'ip', 'cp', 'vp', 'cip', 'p', 's',
                        'arr', '0', '2.5']


# Member accesses of the typing fixture's structures.
TYPING_MEMBERS = ['s.a', 's.b', 's.c', 's.pad', 'p->a', 'p->c', 'arr->b', '(&s)->a', 'arr[1].b',
                  '2[arr].a', 's.c[1]', 'p->pad[1]', 'cps->a', 'cps->c', '(*p).b', 'sp[0]']
# Bit-field members, whose address is not taken.
TYPING_BIT_FIELDS = ['s.bits', 'p->bits', 'cps->bits', 's.bits + 1', '-p->bits', 's.bits << u',
                     '(i, s.bits)', 'i ? s.bits : sh']


# Member pointers of the typing fixture: constants, uses through objects and pointers, compares.
TYPING_MEMBER_POINTERS = ['&S::a', '&S::b', '&S::c', '&S::pad', 's.*pm', 'p->*pm', 'cps->*pm',
                          'arr->*pm', 's.*&S::b', 'p->*&S::c', '(s.*pmc)[1]', 'p->*pmc',
                          '&(s.*pm)', '(i, p->*pm)', 's.*pm + 1', 'pm == pm', 'pm != pm',
                          'pm == 0', 'der.*pm', 'derp->*pm', 'derp->*&S::b', '&D::y', '&D::a',
                          'der.*&D::y', '(S*)derp', '(Pre*)derp', '(S*)&der', '(D*)p', 'der.a',
                          'derp->pre', '&der.b']


def typing_forms():
    for op in FOLD_BINARY:
        for a in TYPING_OPERANDS:
            for b in TYPING_OPERANDS:
                yield '%s %s %s' % (a, op, b)
    for op in ['-', '+', '!', '~']:
        for a in TYPING_OPERANDS:
            yield '%s%s' % (op, a)
    for a in TYPING_OPERANDS:
        yield '*%s' % a
        yield '&%s' % a
        yield '(%s, i)' % a
        yield '(i, %s)' % a
        yield '&(i, %s)' % a
    for m in TYPING_MEMBERS:
        yield m
        yield '&%s' % m
        yield '(i, %s)' % m
    for m in TYPING_BIT_FIELDS:
        yield m
    for m in TYPING_MEMBER_POINTERS:
        yield m
    for m in ['s.a', 's.b', 'p->a', 'arr->b', 'cps->a', 's.c[1]']:
        for b in ['i', 'u', 'd', 'ch']:
            yield '%s + %s' % (m, b)
    for a in TYPING_OPERANDS:
        for b in TYPING_OPERANDS:
            yield 'i ? %s : %s' % (a, b)
    for c in ['1', '0', 'd', 'ip', '2.5']:
        for a, b in [('i', 'l'), ('ch', 'sh'), ('ip', '0'), ('s', 's'), ('s.a', 's.b'),
                     ('arr', 'p'), ('cps->c', 's.c'), ('*p', 's'), ('e1', 'e1'), ('(i, ch)', 'ch')]:
            yield '%s ? %s : %s' % (c, a, b)
    for e in ['(i ? s : *p).a', '(i ? s : s).c', '&(i ? i : i)', '&(i ? i : l)', 'i ? cps : p',
              'i ? arr : arr', 'i ? grid : grid', 'i ? vp : cip', 'i ? cip : vip', '*(i ? ip : cip)',
              'i ? (i ? ch : sh) : d', '(i ? ip : 0)[1]']:
        yield e
    for t in TYPING_CAST_TARGETS:
        for a in TYPING_CAST_OPERANDS:
            yield '(%s)%s' % (t, a)
    for e in ['(const int)i', '(volatile double)i', '(int)s.a', '(char)s.c[1]', '(S *)derp',
              '(Pre *)derp', '(unsigned)e2', '(void)i']:
        yield e
    # The fixture's function fn named as a value, through & and *, and as an operand.
    for e in ['fn', '&fn', '*fn', '**fn', '(i, fn)', 'i ? fn : fn', 'fn == 0', '&fn != 0',
              '(int)fn', '(void *)fn', '!fn']:
        yield e


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('--pairs', action='store_true')
    ap.add_argument('--types', action='store_true')
    ap.add_argument('--fold', action='store_true')
    ap.add_argument('--typing', action='store_true')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--count', type=int, default=200)
    args = ap.parse_args()
    if args.typing:
        for e in typing_forms():
            print(e)
        return
    if args.pairs:
        for e in pairs():
            print(e)
        return
    rng = random.Random(args.seed)
    if args.fold:
        for e in fold_forms(rng, args.count):
            print(e)
        return
    for _ in range(args.count):
        print(type_form(rng) if args.types else expr(rng, 4))


if __name__ == '__main__':
    main()
