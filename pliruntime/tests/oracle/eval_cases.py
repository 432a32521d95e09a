#!/usr/bin/env python3
"""Reference results of the evaluator's arithmetic.

Reads lines from standard input and prints one result line for each:
  F <op> <a.re> <a.im> <b.re> <b.im>   complex (float) arithmetic on doubles given
                                       as float.hex text; prints the real and
                                       imaginary parts as float.hex text
  B <op> <a> <b>                       32-bit integer arithmetic: the exact result
                                       (division toward zero), wrapped to 32 bits,
                                       or Z for a zero divisor
  D <op> <a> <b> <q>                   decimal arithmetic truncated to q places into
                                       FIXED DECIMAL(31, q): the sign and 31 digits,
                                       S when it does not fit, Z for a zero divisor
  A <re> <im>                          digits of the modulus of re + im i as the
                                       truncating Newton steps of the decimal ABS
                                       give it (O when it needs 32 digits)
  V <a> <b> <c> <d> <q>                (a + bi) / (c + di) as Fractions, each part
                                       truncated to q places: two signed 31-digit
                                       fields, Z for a zero divisor
Operation codes: 1 add, 2 subtract, 3 multiply, any other divide.
"""
import sys
from fractions import Fraction
from decimal import Decimal, Context, ROUND_DOWN, localcontext


def decimal_modulus(a, b):
    """max * sqrt(1 + (min/max)^2) at 30 places, every step truncated."""
    big, small = max(a, b), min(a, b)
    if big == 0:
        return 0
    r = small * 10**30 // big % 10**31
    z = (10**60 + r * r) // 10**30
    zw = z * 10**32
    d = 10**30 + z
    g = zw // d * 10**30 + 25 * 10**28 * d * 100
    for _ in range(4):
        q = zw // (g // 10**32) // 100 * 10**32
        g = (q + g) // 2
    return big * (g // 10**32) // 10**30


def truncated(v, q):
    """Sign and 31 digits of v truncated toward zero to q places."""
    digits = abs(v.numerator) * 10**q // v.denominator
    return ("-" if v < 0 and digits != 0 else "+") + "%031d" % digits


def main():
    out = []
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        if f[0] == "F":
            op = int(f[1])
            a = complex(float.fromhex(f[2]), float.fromhex(f[3]))
            b = complex(float.fromhex(f[4]), float.fromhex(f[5]))
            r = a + b if op == 1 else a - b if op == 2 else a * b if op == 3 else a / b
            out.append("%s %s" % (r.real.hex(), r.imag.hex()))
        elif f[0] == "B":
            op, a, b = int(f[1]), int(f[2]), int(f[3])
            if op not in (1, 2, 3) and b == 0:
                out.append("Z")
                continue
            if op in (1, 2, 3):
                r = a + b if op == 1 else a - b if op == 2 else a * b
            else:
                r = abs(a) // abs(b) * (1 if (a < 0) == (b < 0) else -1)
            r = (r + 2**31) % 2**32 - 2**31
            out.append(str(r))
        elif f[0] == "V":
            a, b, c, d, q = (int(x) for x in f[1:6])
            den = c * c + d * d
            if den == 0:
                out.append("Z")
                continue
            out.append(truncated(Fraction(a * c + b * d, den), q) + " " +
                       truncated(Fraction(b * c - a * d, den), q))
        elif f[0] == "A":
            m = decimal_modulus(abs(int(f[1])), abs(int(f[2])))
            out.append("O" if m >= 10**31 else str(m))
        elif f[0] == "D":
            op, a, b, q = int(f[1]), Decimal(f[2]), Decimal(f[3]), int(f[4])
            with localcontext(Context(prec=300, rounding=ROUND_DOWN)):
                if op not in (1, 2, 3) and b == 0:
                    out.append("Z")
                    continue
                r = a + b if op == 1 else a - b if op == 2 else a * b if op == 3 else a / b
                digits = int((abs(r) * (Decimal(10) ** q)).to_integral_value(rounding=ROUND_DOWN))
            if digits >= 10 ** 31:
                out.append("S")
            else:
                out.append(("-" if r < 0 and digits != 0 else "+") + "%031d" % digits)
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main()
