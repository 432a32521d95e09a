#!/usr/bin/env python3
"""Errors of mathematical results in units in the last place, against mpmath.

Reads lines from standard input:
  <code> <bits> <operand>... : <result>...
with each value as C's %La hexadecimal text (or inf, -inf, nan). Real codes
take one result; complex codes (prefixed C, such as CSIN) take two operands
per complex value and give two results; CXPI takes a, b and an integer n.
Prints one line per input line: the error of a real result, or the errors of
the real part, the imaginary part and of the whole value (in units of the
modulus) for a complex result. The reference is computed with twice the
bits plus 64.
"""
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf, mpc

EMIN = {24: -126, 53: -1022, 64: -16382}
EMAX = {24: 127, 53: 1023, 64: 16383}


def parse(text):
    t = text.strip().lower()
    if t in ("inf", "+inf"):
        return mpf("inf")
    if t == "-inf":
        return mpf("-inf")
    if t.lstrip("+-") == "nan":
        return mpf("nan")
    sign = -1 if t.startswith("-") else 1
    t = t.lstrip("+-")
    assert t.startswith("0x"), text
    mant, _, exp = t[2:].partition("p")
    whole, _, frac = mant.partition(".")
    digits = int((whole or "0") + frac, 16)
    return mpmath.ldexp(mpf(sign * digits), int(exp or "0") - 4 * len(frac))


def exact(text):
    """The value of finite %La text as a Fraction."""
    t = text.strip().lower()
    sign = -1 if t.startswith("-") else 1
    mant, _, exp = t.lstrip("+-")[2:].partition("p")
    whole, _, frac = mant.partition(".")
    digits = Fraction(int((whole or "0") + frac, 16))
    return sign * digits * Fraction(2) ** (int(exp or "0") - 4 * len(frac))


def ulp(v, bits):
    if v == 0:
        return mpmath.ldexp(mpf(1), EMIN[bits] - bits + 1)
    e = max(int(mpmath.floor(mpmath.log(abs(v), 2))), EMIN[bits])
    # Guard the floor of log2 against a last-bit slip.
    if mpmath.ldexp(mpf(1), e) > abs(v) and e > EMIN[bits]:
        e -= 1
    return mpmath.ldexp(mpf(1), e - bits + 1)


def error(ours, ref, bits, unit=None):
    if mpmath.isnan(ref) or mpmath.isnan(ours):
        return 0.0 if mpmath.isnan(ref) and mpmath.isnan(ours) else 1e30
    if mpmath.isinf(ours) and not mpmath.isinf(ref):
        # Overflow: right when the reference rounds beyond the largest value.
        top = mpmath.ldexp(2 - mpmath.ldexp(mpf(1), -bits), EMAX[bits])
        return 0.0 if abs(ref) >= top and (ours > 0) == (ref > 0) else 1e30
    if mpmath.isinf(ours) or mpmath.isinf(ref):
        return 0.0 if ours == ref else 1e30
    u = unit if unit is not None else ulp(ref, bits)
    return float(abs(ours - ref) / u)


def degrees(x):
    return x * 180 / mp.pi


REAL = {
    "SQT": mpmath.sqrt,
    "LOG": mpmath.ln,
    "LG1": mpmath.log10,
    "LG2": lambda x: mpmath.log(x, 2),
    "EXP": mpmath.exp,
    "SIN": mpmath.sin,
    "COS": mpmath.cos,
    "TAN": mpmath.tan,
    "CTN": mpmath.cot,
    "SND": lambda x: mpmath.sinpi(x / 180),
    "CSD": lambda x: mpmath.cospi(x / 180),
    "TND": lambda x: mpmath.sinpi(x / 180) / mpmath.cospi(x / 180),
    "CTD": lambda x: mpmath.cospi(x / 180) / mpmath.sinpi(x / 180),
    "SNH": mpmath.sinh,
    "CSH": mpmath.cosh,
    "TNH": mpmath.tanh,
    "ASN": mpmath.asin,
    "ACS": mpmath.acos,
    "ATN": mpmath.atan,
    "ATD": lambda x: degrees(mpmath.atan(x)),
    "ATH": mpmath.atanh,
    "AT2": mpmath.atan2,
    "A2D": lambda y, x: degrees(mpmath.atan2(y, x)),
    "ERF": mpmath.erf,
    "ERC": mpmath.erfc,
    "GMA": mpmath.gamma,
    "LGM": lambda x: mpmath.log(abs(mpmath.gamma(x))),
    "XPI": lambda x, n: mpmath.power(x, int(n)),
    "XPS": mpmath.power,
}

COMPLEX = {
    "CSQT": mpmath.sqrt,
    "CLOG": mpmath.ln,
    "CEXP": mpmath.exp,
    "CSIN": mpmath.sin,
    "CCOS": mpmath.cos,
    "CTAN": mpmath.tan,
    "CSNH": mpmath.sinh,
    "CCSH": mpmath.cosh,
    "CTNH": mpmath.tanh,
    "CATH": mpmath.atanh,
    "CATN": mpmath.atan,
    "CXPI": lambda z, n: mpmath.power(z, int(n)),
    "CXPT": mpmath.power,
}


def main():
    out = []
    for line in sys.stdin:
        if not line.strip():
            continue
        head, _, results = line.partition(":")
        fields = head.split()
        code, bits = fields[0], int(fields[1])
        operands = fields[2:]
        results = results.split()
        mp.prec = 2 * bits + 64
        if code in ("MOD", "INT"):
            x = exact(operands[0])
            if code == "INT":
                ref = Fraction(int(x))
            else:
                y = exact(operands[1])
                q = abs(x) // abs(y)
                ref = x - (q if x * y > 0 else -q) * y
            ours = exact(results[0])
            out.append("%.6g" % (0.0 if ours == ref else 1e30))
        elif code in REAL:
            args = [parse(a) if not a.lstrip("-").isdigit() else int(a) for a in operands]
            ref = REAL[code](*args)
            out.append("%.6g" % error(parse(results[0]), ref, bits))
        elif code == "CABS":
            ref = abs(mpc(parse(operands[0]), parse(operands[1])))
            out.append("%.6g" % error(parse(results[0]), ref, bits))
        else:
            z = mpc(parse(operands[0]), parse(operands[1]))
            if code == "CXPI":
                ref = COMPLEX[code](z, int(operands[2]))
            elif code == "CXPT":
                ref = COMPLEX[code](z, mpc(parse(operands[2]), parse(operands[3])))
            else:
                ref = COMPLEX[code](z)
            re, im = parse(results[0]), parse(results[1])
            modulus = abs(ref)
            whole = error(abs(mpc(re, im) - ref), mpf(0), bits, ulp(modulus, bits))
            out.append("%.6g %.6g %.6g" % (error(re, ref.real, bits),
                                           error(im, ref.imag, bits), whole))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main()
