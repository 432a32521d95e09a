#!/usr/bin/env python3
"""Exact values of FIXED DECIMAL and FIXED BINARY arithmetic truncated to the result's scale.

Reads lines "ka a qa kb b qb op kr pr qr ca sa pa cb sb pb": per operand its base (0 binary,
1 decimal), its stored integer and its scale; op 1 add, 2 subtract, 3 multiply, 4 divide;
the result's base, precision and scale; the base, scale and precision each operand is
converted to first (its value truncated toward zero to that scale; a value that does not
fit that precision is an overflow). Writes per line the result's stored
integer (truncated toward zero), or "overflow" when it does not fit (a decimal result:
more than pr digits; a binary one: the signed width of its storage, 1, 2 or 4 bytes; a
binary product of stored integers outside 32 bits), or "zerodivide".
"""
import sys
from fractions import Fraction


def value(base, n, q):
    radix = 10 if base else 2
    return Fraction(n, radix**q) if q >= 0 else Fraction(n * radix**-q)


def stored(v, base, q):
    radix = 10 if base else 2
    scaled = v * radix**q if q >= 0 else v / radix**-q
    n = abs(scaled.numerator) // scaled.denominator
    return -n if scaled < 0 else n


def fits_precision(n, base, p):
    return abs(n) < 10**p if base else -(2**p) <= n < 2**p


for line in sys.stdin:
    ka, a, qa, kb, b, qb, op, kr, pr, qr, ca, sa, pa, cb, sb, pb = (int(f) for f in line.split())
    na, nb = stored(value(ka, a, qa), ca, sa), stored(value(kb, b, qb), cb, sb)
    if not (fits_precision(na, ca, pa) and fits_precision(nb, cb, pb)):
        print("overflow")
        continue
    x, y = value(ca, na, sa), value(cb, nb, sb)
    if op == 4 and y == 0:
        print("zerodivide")
        continue
    v = {1: x + y, 2: x - y, 3: x * y, 4: x / y if y else 0}[op]
    n = stored(v, kr, qr)
    if kr:
        fits = abs(n) < 10**pr
    else:
        bits = 8 if pr <= 7 else 16 if pr <= 15 else 32
        fits = -(2 ** (bits - 1)) <= n < 2 ** (bits - 1)
        if op == 3 and not -(2**31) <= na * nb < 2**31:
            fits = False
    print(n if fits else "overflow")
