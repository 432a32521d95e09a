#!/usr/bin/env python3
"""Reference results for the conversions between characters and arithmetic values.

Lines (texts have no blanks inside; '_' stands for a blank):
  CD <p> <q> <text> <packed hex or SIZE>          CHARACTER to FIXED DECIMAL(p,q), truncated
  CF <text> <double bits, OVERFLOW or UNDERFLOW>   CHARACTER to FLOAT long
  DC <p> <q> <packed hex> <text>                   FIXED DECIMAL(p,q) to CHARACTER(p+3)
  FI <w> <d> <p> <q> <packed hex> <text or SIZE>   FIXED DECIMAL(p,q) through F(w,d)
  EI <w> <d> <s> <p> <q> <packed hex> <text or SIZE>  FIXED DECIMAL(p,q) through E(w,d,s)
"""
import argparse
import math
import random
import struct
import sys
from decimal import Decimal, getcontext, ROUND_DOWN, ROUND_HALF_UP

getcontext().prec = 200


def pack(value, p, q):
    n = int((value * (Decimal(10) ** q)).to_integral_value(rounding=ROUND_DOWN))
    length = p // 2 + 1
    digits = str(abs(n)).rjust(2 * length - 1, "0")
    return digits + ("D" if n < 0 else "C")


def rand_digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def rand_text(rng):
    sign = rng.choice(["", "", "-", "+"])
    whole = rand_digits(rng, rng.randint(0, 12))
    frac = rand_digits(rng, rng.randint(0, 10))
    if not whole and not frac:
        whole = "0"
    text = sign + whole + ("." + frac if frac or rng.random() < 0.2 else "")
    if rng.random() < 0.3:
        text += rng.choice("EeDdQqSs") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 12))
    return text


def rand_fixed(rng, pmax=15):
    p = rng.randint(1, pmax)
    q = rng.randint(0, p)
    n = rng.randint(-(10 ** p - 1), 10 ** p - 1)
    return p, q, Decimal(n).scaleb(-q)


def cd(rng):
    p = rng.randint(1, 31)
    q = rng.randint(-3, p)
    text = rand_text(rng)
    value = Decimal(text.replace("D", "E").replace("d", "e").replace("Q", "E").replace("q", "e")
                    .replace("S", "E").replace("s", "e"))
    quant = value.quantize(Decimal(1).scaleb(-q), rounding=ROUND_DOWN)
    if abs(quant) >= Decimal(10) ** (p - q):
        expected = "SIZE"
    else:
        expected = pack(quant, p, q)
    return "CD %d %d %s %s" % (p, q, text, expected)


def cf(rng):
    digits = rng.choice("123456789") + rand_digits(rng, rng.randint(0, 16))
    point = rng.randint(0, len(digits))
    text = digits[:point] + "." + digits[point:] if rng.random() < 0.7 else digits
    text = rng.choice(["", "-"]) + text
    if rng.random() < 0.6:
        text += "E" + str(rng.randint(-300, 300))
    value = float(text)
    # Past the range of FLOAT long, or below its smallest normal value: the condition.
    if math.isinf(value):
        return "CF %s OVERFLOW" % text
    if value != 0 and abs(value) < sys.float_info.min:
        return "CF %s UNDERFLOW" % text
    bits = struct.unpack("<Q", struct.pack("<d", value))[0]
    return "CF %s %016X" % (text, bits)


def dc(rng):
    p, q, v = rand_fixed(rng, 31)
    if v == 0:
        body = "0" if q == 0 else "0." + "0" * q
    else:
        body = "{:f}".format(v)
        if body.startswith("-0.") or body.startswith("0."):
            pass
    return "DC %d %d %s %s" % (p, q, pack(v, p, q), body.rjust(p + 3).replace(" ", "_"))


def fi(rng):
    p, q, v = rand_fixed(rng, 15)
    w = rng.randint(1, 20)
    d = rng.randint(0, min(w - 1, 8))
    r = v.quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    body = "{:f}".format(abs(r))
    if body.startswith("0.") and w - d - 1 < 2:
        body = body[1:]
    if v < 0 and not (d == 0 and r == 0 and w < 2):
        body = "-" + body
    expected = "SIZE" if len(body) > w else body.rjust(w).replace(" ", "_")
    return "FI %d %d %d %d %s %s" % (w, d, p, q, pack(v, p, q), expected)


def ei(rng):
    p, q, v = rand_fixed(rng, 15)
    s = rng.randint(1, 17)
    d = rng.randint(0, s)
    w = rng.randint(s + 5, s + 12)
    if v == 0:
        body = "0" + ("." + "0" * d if d else "") + "E+0000"
        need = s + 7
    else:
        digits, exp = v.as_tuple().digits, v.adjusted()
        r = abs(v).scaleb(-exp).quantize(Decimal(1).scaleb(-(s - 1)), rounding=ROUND_HALF_UP)
        if r >= 10:
            r = r / 10
            exp += 1
        m = str(r.scaleb(s - 1).to_integral_value()).rjust(s, "0")
        x = exp - (s - 1) + d  # exponent with d fraction digits
        if d == 0:
            mant, need = m, s + 6
        elif d < s:
            mant, need = m[: s - d] + "." + m[s - d:], s + 7
        else:
            mant, need = "0." + m, s + 8
            x = exp + 1
        body = mant + "E%s%04d" % ("-" if x < 0 else "+", abs(x))
        if v < 0:
            body = "-" + body
            need += 1
    expected = "SIZE" if w < need else body.rjust(w).replace(" ", "_")
    return "EI %d %d %d %d %d %s %s" % (w, d, s, p, q, pack(v, p, q), expected)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--count", type=int, default=10000)
    ap.add_argument("--kind", required=True, choices=["CD", "CF", "DC", "FI", "EI"])
    args = ap.parse_args()
    rng = random.Random(args.seed)
    make = {"CD": cd, "CF": cf, "DC": dc, "FI": fi, "EI": ei}[args.kind]
    for _ in range(args.count):
        print(make(rng))


if __name__ == "__main__":
    main()
