#!/usr/bin/env python3
"""The attributes of PL/I arithmetic on FIXED DECIMAL and FIXED BINARY operands: the
common attributes the two operands are converted to and the attributes of the result.

Reads lines "rule code1 flags1 p1 q1 code2 flags2 p2 q2 op" (rule 1: scaled FIXED BINARY
stays binary; op 1 add, 2 subtract, 3 multiply, 4 divide) and writes per line the two
converted descriptors and the result's, each as "code,flags,precision,scale".
Limits: FIXED DECIMAL 31, FIXED BINARY 31.
"""
import math
import sys

N = 31  # FIXED DECIMAL limit
M = 31  # FIXED BINARY limit


def d2b(p):
    if p > 38:
        return 127
    if p == 16:
        return 53
    return math.ceil(p * 332 / 100 - 1e-12)


def b2d(p):
    return math.ceil(p * 100 / 332 - 1e-12)


def normalised(d):
    code, flags, p, q = d
    flags &= ~(0x10 | 0x20 | 0x02)
    if p > 15:
        flags |= 0x02
    return (code, flags, p, q)


def decimal_form(d):
    _, flags, p, q = d
    complex_bit = flags & 1
    if q <= 0:
        k = b2d(p - q)
        prec, scale = (N, N - k) if k > N else (k, 0)
    elif q < p:
        k = b2d(p - q) + q
        prec, scale = (N, q + N - k) if k > N else (k, q)
    else:
        prec = scale = min(q, N)
    return (1, complex_bit | 0x04, prec, scale)


def decimal_to_binary(d):
    _, flags, p, q = d
    prec = min(d2b(p) + 1, M)
    scale = d2b(q) if q >= 0 else -d2b(-q)
    return (0, (flags & 1) | (0x02 if prec > 15 else 0), prec, scale)


def common(a, b, rule):
    swapped = a[0] > b[0]
    if swapped:
        a, b = b, a
    scaled = a[3] != 0 or b[3] != 0
    decimal_rule = (not rule) and scaled
    if (a[0], b[0]) == (0, 0):
        ra, rb = (decimal_form(a), decimal_form(b)) if decimal_rule else (normalised(a), normalised(b))
    elif (a[0], b[0]) == (0, 1):
        ra, rb = (decimal_form(a), b) if decimal_rule else (normalised(a), decimal_to_binary(b))
    else:
        ra, rb = a, b
    return (rb, ra) if swapped else (ra, rb)


def result(f, s, op, rule):
    p1, q1, p2, q2 = f[2], f[3], s[2], s[3]
    both_decimal = f[0] == 1 and s[0] == 1
    if op == 3:
        q, p = q1 + q2, p1 + p2 + 1
    elif op == 4:
        if both_decimal:
            p, q = N, N - p1 + q1 - q2
        elif rule:
            p, q = M, M - p1 + q1 - q2
        else:
            p, q = p1, 0
    else:
        q = max(q1, q2)
        p = max(p1 - q1, p2 - q2) + 1 + q
    q = max(-128, min(127, q))
    flags = (f[1] | s[1]) & 1
    if both_decimal:
        p = min(p, N)
        flags |= 0x04
    else:
        p = min(p, M)
        if p > 15:
            flags |= 0x02
    return (f[0], flags, max(p, 0), q)


def show(d):
    return "%d,%d,%d,%d" % d


def main():
    for line in sys.stdin:
        w = [int(x) for x in line.split()]
        if len(w) != 10:
            continue
        rule, a, b, op = w[0], tuple(w[1:5]), tuple(w[5:9]), w[9]
        ta, tb = common(a, b, rule)
        print(show(ta), show(tb), show(result(ta, tb, op, rule)))


if __name__ == "__main__":
    main()
