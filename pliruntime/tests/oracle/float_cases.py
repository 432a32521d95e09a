#!/usr/bin/env python3
"""Reference results for the floating-point formats, computed exactly with fractions.

Lines:
  D2H <double bits> <hex short> <hex long> <hex extended>   IEEE long to hexadecimal, truncated
  H2D <hex long> <double bits>                             hexadecimal long to IEEE long
  BCD <double bits> <sign> <18 digits> <exponent>           18 digits rounded half up
"""
import argparse
import math
import random
import struct
from decimal import Decimal, Context, ROUND_HALF_UP
from fractions import Fraction


def double_bits(x):
    return "%016X" % struct.unpack("<Q", struct.pack("<d", x))[0]


def to_hex(x, words):
    """Hexadecimal float of `words` fraction bits (24, 56 or 112) as big-endian hex text."""
    nbytes = {24: 4, 56: 8, 112: 16}[words]
    f = Fraction(x)
    sign = 0x80 if (x < 0 or (x == 0 and math.copysign(1, x) < 0)) else 0
    m = abs(f)
    if m <= Fraction(1, 16 ** 66):
        return "00" * nbytes
    h = 0
    while m >= Fraction(16) ** h:
        h += 1
    while m < Fraction(16) ** (h - 1):
        h -= 1
    if h + 64 > 127:
        out = [sign | 0x7F] + [0xFF] * (nbytes - 1)
        if nbytes == 16:
            out[8] = sign | ((0x7F - 14) & 0x7F)
        return "".join("%02X" % b for b in out)
    if h + 64 < 0:
        return "00" * nbytes
    frac = math.floor(m / Fraction(16) ** h * 2 ** words)
    if nbytes == 4:
        out = [sign | (h + 64)] + list(frac.to_bytes(3, "big"))
    elif nbytes == 8:
        out = [sign | (h + 64)] + list(frac.to_bytes(7, "big"))
    else:
        hi, lo = frac >> 56, frac & ((1 << 56) - 1)
        out = [sign | (h + 64)] + list(hi.to_bytes(7, "big"))
        out += [sign | ((h + 64 - 14) & 0x7F)] + list(lo.to_bytes(7, "big"))
    return "".join("%02X" % b for b in out)


def from_hex_long(b):
    sign = -1 if b[0] & 0x80 else 1
    exp = (b[0] & 0x7F) - 64
    frac = int.from_bytes(b[1:8], "big")
    return sign * Fraction(frac, 2 ** 56) * Fraction(16) ** exp


def random_double(rng):
    r = rng.random()
    if r < 0.1:
        return rng.choice((1.0, -0.5, 1 / 3, 100.0, 0.1, 2.5, 1e-80, 7.2e75, 1e76, -1e-70, 0.05,
                           0.0625, 0.03125, 1e300, 5e-324))
    if r < 0.6:
        return rng.uniform(-1, 1) * 10 ** rng.randint(-30, 30)
    bits = rng.getrandbits(64)
    x = struct.unpack("<d", struct.pack("<Q", bits))[0]
    if math.isnan(x) or math.isinf(x):
        return 1.5
    return x


def bcd18(x):
    d = Context(prec=18, rounding=ROUND_HALF_UP).plus(Decimal(x))
    if d == 0:
        return "+", "0" * 18, 0
    sign = "-" if d < 0 else "+"
    t = d.as_tuple()
    digits = "".join(map(str, t.digits)).ljust(18, "0")[:18]
    lead_exp = t.exponent + len(t.digits) - 1
    return sign, digits, lead_exp - 33


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=500)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    for _ in range(args.count):
        x = random_double(rng)
        print("D2H", double_bits(x), to_hex(x, 24), to_hex(x, 56), to_hex(x, 112))
        exp = rng.randint(0, 127)
        frac = rng.getrandbits(56) | (rng.randint(1, 15) << 52)
        b = bytes([exp | rng.choice((0, 0x80))]) + frac.to_bytes(7, "big")
        v = from_hex_long(b)
        try:
            fx = float(v)
        except OverflowError:
            continue
        print("H2D", b.hex().upper(), double_bits(fx))
        y = random_double(rng)
        s, digits, e = bcd18(y)
        print("BCD", double_bits(y), s, digits, e)


if __name__ == "__main__":
    main()
