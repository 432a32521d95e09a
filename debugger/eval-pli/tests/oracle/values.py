#!/usr/bin/env python3
"""Exact values of FIXED DECIMAL arithmetic truncated to the result's scale.

Reads lines "a qa b qb op pr qr" (a, b the operands' integers at scales qa, qb; op 1 add,
2 subtract, 3 multiply, 4 divide; pr, qr the result's precision and scale) and writes per
line the result's integer at scale qr, or "overflow" when it needs more than pr digits, or
"zerodivide".
"""
import sys
from fractions import Fraction

for line in sys.stdin:
    a, qa, b, qb, op, pr, qr = (int(f) for f in line.split())
    x = Fraction(a, 10**qa) if qa >= 0 else Fraction(a * 10**-qa)
    y = Fraction(b, 10**qb) if qb >= 0 else Fraction(b * 10**-qb)
    if op == 4 and y == 0:
        print("zerodivide")
        continue
    v = {1: x + y, 2: x - y, 3: x * y, 4: x / y if y else 0}[op]
    scaled = v * 10**qr if qr >= 0 else v / 10**-qr
    n = abs(scaled.numerator) // scaled.denominator
    n = -n if scaled < 0 else n
    print("overflow" if abs(n) >= 10**pr else n)
