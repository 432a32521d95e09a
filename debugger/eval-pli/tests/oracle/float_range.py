#!/usr/bin/env python3
"""What the PL/I evaluator owes for FLOAT values at and past the range of each format, computed
exactly with fractions (IEEE short, long and the x87 extended format, round half to even).

Lines in:
  C <format> <digits> <text>            a constant: its value in the format
  A <format> <digits> <a> <op> <b>      a op b of two values of the format (hexadecimal bytes in
                                        storage order), op one of + - * /
format: S (short), L (long) or E (extended); digits: the precision shown.
Lines out, one each:
  <bytes> <shown>    the value in storage order and as the evaluator shows it (the digits
                     rounded half up, 18 at most, with a four-digit exponent)
  OVERFLOW, UNDERFLOW or ZERODIVIDE   the condition that refuses it
A constant past the range is the format's largest value; one below its smallest normal value
is the value the format holds nearest it (the conversion goes on after UNDERFLOW).
"""
import sys
from decimal import ROUND_HALF_UP, Context, Decimal
from fractions import Fraction

# Significand bits (the integer bit counted), smallest normal exponent, largest exponent.
FORMATS = {"S": (24, -126, 127, 4), "L": (53, -1022, 1023, 8), "E": (64, -16382, 16383, 10)}


def exponent_of(m):
    """The e with 2**e <= m < 2**(e + 1), for m > 0."""
    e = m.numerator.bit_length() - m.denominator.bit_length()
    while m >= Fraction(2) ** (e + 1):
        e += 1
    while m < Fraction(2) ** e:
        e -= 1
    return e


def largest(fmt):
    bits, _, emax, _ = FORMATS[fmt]
    return Fraction(2 ** bits - 1, 2 ** (bits - 1)) * Fraction(2) ** emax


def smallest_normal(fmt):
    return Fraction(2) ** FORMATS[fmt][1]


def rounded(fmt, x):
    """x rounded to the format (unbounded above): a Fraction, or None past the largest value."""
    bits, emin, _, _ = FORMATS[fmt]
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    m = abs(x)
    e = exponent_of(m)
    quantum = Fraction(2) ** (max(e, emin) - (bits - 1))
    q, r = divmod(m / quantum, 1)
    q = int(q)
    if r > Fraction(1, 2) or (r == Fraction(1, 2) and q % 2 == 1):
        q += 1
    value = q * quantum
    return None if value > largest(fmt) else sign * value


def encode(fmt, x):
    bits, emin, emax, size = FORMATS[fmt]
    sign = 1 if x < 0 else 0
    m = abs(x)
    if fmt == "E":
        if m < smallest_normal(fmt):
            exponent, significand = 0, int(m / Fraction(2) ** (emin - 63))
        else:
            e = exponent_of(m)
            exponent, significand = e + 16383, int(m / Fraction(2) ** (e - 63))
        word = significand | (sign << 79) | (exponent << 64)
        return word.to_bytes(size, "little").hex().upper()
    fraction_bits = bits - 1
    bias = emax
    if m < smallest_normal(fmt):
        exponent, fraction = 0, int(m / Fraction(2) ** (emin - fraction_bits))
    else:
        e = exponent_of(m)
        exponent = e + bias
        fraction = int(m / Fraction(2) ** (e - fraction_bits)) - (1 << fraction_bits)
    word = fraction | (exponent << fraction_bits) | (sign << (8 * size - 1))
    return word.to_bytes(size, "little").hex().upper()


def decode(fmt, text):
    bits, emin, emax, size = FORMATS[fmt]
    word = int.from_bytes(bytes.fromhex(text), "little")
    if fmt == "E":
        sign = -1 if word >> 79 else 1
        exponent = (word >> 64) & 0x7FFF
        significand = word & ((1 << 64) - 1)
        scale = emin if exponent == 0 else exponent - 16383
        return sign * significand * Fraction(2) ** (scale - 63)
    fraction_bits = bits - 1
    sign = -1 if word >> (8 * size - 1) else 1
    exponent = (word >> fraction_bits) & ((1 << (8 * size - 1 - fraction_bits)) - 1)
    fraction = word & ((1 << fraction_bits) - 1)
    if exponent == 0:
        return sign * fraction * Fraction(2) ** (emin - fraction_bits)
    return sign * ((1 << fraction_bits) | fraction) * Fraction(2) ** (exponent - emax - fraction_bits)


def shown(x, digits):
    """As the evaluator lists a FLOAT value: 18 digits rounded half up, then the precision's."""
    kept = min(digits, 18)
    if x == 0:
        mantissa = "0" if digits == 1 else "0." + "0" * (digits - 1)
        return mantissa + "E+0000"
    context = Context(prec=60, rounding=ROUND_HALF_UP)
    d = context.divide(Decimal(x.numerator), Decimal(x.denominator))
    for places in (18, kept):
        d = Context(prec=places, rounding=ROUND_HALF_UP).plus(d)
    sign, figures, exponent = d.as_tuple()
    figures = "".join(map(str, figures)).ljust(kept, "0")[:kept] + "0" * (digits - kept)
    lead = exponent + len(d.as_tuple().digits) - 1
    mantissa = figures if digits == 1 else figures[0] + "." + figures[1:]
    return ("-" if sign else "") + mantissa + "E%s%04d" % ("-" if lead < 0 else "+", abs(lead))


def constant(fmt, text):
    """The exact value of a PL/I FLOAT constant: decimal digits, or binary digits with B."""
    text = text.upper()
    binary = text.endswith("B")
    if binary:
        text = text[:-1]
    for letter in "ESDQ":
        if letter in text:
            mantissa, exponent = text.split(letter)
            break
    if binary:
        whole, _, part = mantissa.partition(".")
        value = Fraction(int(whole + part or "0", 2), 2 ** len(part))
        return value * Fraction(2) ** int(exponent)
    return Fraction(Decimal(mantissa)) * Fraction(10) ** int(exponent)


def answer(line):
    words = line.split()
    fmt, digits = words[1], int(words[2])
    if words[0] == "C":
        exact = constant(fmt, words[3])
        value = rounded(fmt, exact)
        if value is None:
            value = largest(fmt) if exact > 0 else -largest(fmt)
        return encode(fmt, value) + " " + shown(value, digits)
    a, op, b = decode(fmt, words[3]), words[4], decode(fmt, words[5])
    if op == "/" and b == 0:
        return "ZERODIVIDE"
    exact = {"+": a + b, "-": a - b, "*": a * b, "/": a / b if b else 0}[op]
    value = rounded(fmt, exact)
    if value is None:
        return "OVERFLOW"
    if exact != 0 and abs(value) < smallest_normal(fmt):
        return "UNDERFLOW"
    return encode(fmt, value) + " " + shown(value, digits)


for line in sys.stdin:
    if line.strip():
        print(answer(line))
